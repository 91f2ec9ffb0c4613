#include "app/components/kit/accessible_face.h"

#include <gtk/gtk-a11y.h>

#include <map>
#include <string>
#include <unordered_set>

namespace app {

namespace {

constexpr const char* kActionName = "click";
// The last texts handed out: ATK returns borrowed strings.
constexpr const char* kNameSlot = "oc-face-name";
constexpr const char* kDescriptionSlot = "oc-face-description";

gpointer parentClassOf(gpointer object) {
  return g_type_class_peek_parent(G_OBJECT_GET_CLASS(object));
}

// The control behind the accessible; none once it is being torn down.
AccessibleFace* faceOf(gpointer accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  if (!widget) return nullptr;
  return dynamic_cast<AccessibleFace*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)));
}

const gchar* keep(AtkObject* object, const char* slot, const Glib::ustring& text) {
  gchar* copy = g_strdup(text.c_str());
  g_object_set_data_full(G_OBJECT(object), slot, copy, g_free);
  return copy;
}

const gchar* getName(AtkObject* object) {
  // A name set on the accessible itself (atk_object_set_name) wins, as in ATK.
  if (object->name) return object->name;
  AccessibleFace* face = faceOf(object);
  if (!face) return ATK_OBJECT_CLASS(parentClassOf(object))->get_name(object);
  return keep(object, kNameSlot, face->accessibleName());
}

const gchar* getDescription(AtkObject* object) {
  if (object->description) return object->description;
  AccessibleFace* face = faceOf(object);
  if (!face) return ATK_OBJECT_CLASS(parentClassOf(object))->get_description(object);
  return keep(object, kDescriptionSlot, face->accessibleDescription());
}

AtkStateSet* refStateSet(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(parentClassOf(object))->ref_state_set(object);
  AccessibleFace* face = faceOf(object);
  if (!face) return states;
  if (!face->active()) {
    // Like an insensitive button: present but not operable.
    atk_state_set_remove_state(states, ATK_STATE_ENABLED);
    atk_state_set_remove_state(states, ATK_STATE_SENSITIVE);
  }
  if (auto checked = face->checked()) {
    atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
    if (*checked) atk_state_set_add_state(states, ATK_STATE_CHECKED);
  }
  if (auto selected = face->selected()) {
    atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (*selected) atk_state_set_add_state(states, ATK_STATE_SELECTED);
  }
  if (face->busy()) atk_state_set_add_state(states, ATK_STATE_BUSY);
  return states;
}

gboolean doAction(AtkAction* action, gint index) {
  AccessibleFace* face = faceOf(action);
  if (index != 0 || !face || !face->active()) return FALSE;
  // The call arrives over D-Bus: act from the main loop, as GtkButton does,
  // so the caller has its answer before whatever the tap opens or closes. A
  // control gone meanwhile takes nothing.
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  auto* weak = new GWeakRef;
  g_weak_ref_init(weak, widget);
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* ref = static_cast<GWeakRef*>(data);
        if (GObject* alive = static_cast<GObject*>(g_weak_ref_get(ref))) {
          auto* target = dynamic_cast<AccessibleFace*>(Glib::ObjectBase::_get_current_wrapper(alive));
          if (target) target->tapByKey();
          g_object_unref(alive);
        }
        return G_SOURCE_REMOVE;
      },
      weak,
      [](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        delete static_cast<GWeakRef*>(data);
      });
  return TRUE;
}

gint getNActions(AtkAction*) {
  return 1;
}

const gchar* getActionName(AtkAction*, gint index) {
  return index == 0 ? kActionName : nullptr;
}

void initAction(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = doAction;
  action->get_n_actions = getNActions;
  action->get_name = getActionName;
}

void initClass(gpointer klass, gpointer) {
  ATK_OBJECT_CLASS(klass)->get_name = getName;
  ATK_OBJECT_CLASS(klass)->get_description = getDescription;
  ATK_OBJECT_CLASS(klass)->ref_state_set = refStateSet;
}

// One subtype per accessible type GTK uses, made on first need.
GType faceTypeOver(GType gtkAccessible) {
  static std::map<GType, GType> made;
  if (auto it = made.find(gtkAccessible); it != made.end()) return it->second;
  GTypeQuery parent;
  g_type_query(gtkAccessible, &parent);
  const std::string name = std::string("OcFace") + g_type_name(gtkAccessible);
  const GType type = g_type_register_static_simple(gtkAccessible, name.c_str(), parent.class_size,
                                                   initClass, parent.instance_size, nullptr,
                                                   GTypeFlags(0));
  static const GInterfaceInfo action{initAction, nullptr, nullptr};
  if (!g_type_is_a(gtkAccessible, ATK_TYPE_ACTION)) {
    g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
  }
  made.emplace(gtkAccessible, type);
  return type;
}

}  // namespace

void installFaceAccessible(GtkWidget* widget, GType gtkAccessible) {
  static std::unordered_set<GType> installed;
  const GType type = G_OBJECT_TYPE(widget);
  if (!g_type_name(type) || !g_str_has_prefix(g_type_name(type), "gtkmm__CustomObject_")) {
    g_critical("%s has no type of its own: it keeps GTK's accessible", g_type_name(type));
    return;
  }
  if (!installed.insert(type).second) return;
  gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(widget), faceTypeOver(gtkAccessible));
}

void notifyAccessibleState(Gtk::Widget& widget, AtkStateType state, bool on) {
  atk_object_notify_state_change(gtk_widget_get_accessible(widget.gobj()), state, on);
}

void notifyAccessibleText(Gtk::Widget& widget, const char* property) {
  g_object_notify(G_OBJECT(gtk_widget_get_accessible(widget.gobj())), property);
}

}  // namespace app
