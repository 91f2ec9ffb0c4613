#include "app/screens/dash/settings/proxy/chain_proxy_editor.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "app/components/kit/bottom_sheet_wrapper.h"
#include "app/components/shell/app_toast.h"
#include "app/models/text_trim.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/proxy/detour_candidates.h"
#include "app/screens/dash/settings/proxy/detour_picker.h"
#include "app/screens/dash/settings/proxy/editor_form.h"
#include "app/screens/text_style.h"

namespace app {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

Task<std::optional<ChainProxyEdit>> ChainProxyEditor::show(Gtk::Widget& context,
                                                           std::optional<ChainProxy> proxy,
                                                           std::vector<std::string> otherNames,
                                                           std::vector<std::string> candidates) {
  Task<std::optional<ChainProxyEdit>> shown = showAppBottomSheet<ChainProxyEdit>(
      context,
      [proxy, otherNames, candidates](SheetHandle& handle) -> std::unique_ptr<Gtk::Widget> {
        auto* editor = Gtk::manage(new ChainProxyEditor(handle, proxy, otherNames, candidates));
        return std::make_unique<BottomSheetWrapper>(std::vector<Gtk::Widget*>{editor}, true);
      });
  co_return co_await shown;
}

int ChainProxyEditor::_port(const std::string& text) {
  const std::string_view digits = trimmed(text);
  int port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  return port;
}

std::optional<std::string> ChainProxyEditor::_problem(const std::string& name,
                                                      const std::string& server,
                                                      const std::string& portText,
                                                      const std::vector<std::string>& otherNames,
                                                      const std::vector<std::string>& candidates) {
  if (name.empty()) return "chain.name_empty";
  if (server.empty()) return "chain.server_empty";
  const int port = _port(portText);
  if (port < 1 || port > 65535) return "chain.port_invalid";
  if (contains(otherNames, name) || contains(candidates, name)) return "chain.name_dup";
  return std::nullopt;
}

ChainProxyEditor::ChainProxyEditor(SheetHandle& handle, std::optional<ChainProxy> proxy,
                                   std::vector<std::string> otherNames,
                                   std::vector<std::string> candidates)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      handle_(handle),
      proxy_(std::move(proxy)),
      otherNames_(std::move(otherNames)),
      candidates_(std::move(candidates)),
      detour_(detourDisplay(proxy_ ? proxy_->detour : std::string(), candidates_)),
      name_(tr("chain.name_hint"), false, TextInputAction::Next),
      type_({{"socks", tr("chain.type_socks"), ""}, {"http", tr("chain.type_http"), ""}},
            proxy_ ? proxy_->type : "socks", true, 2),
      server_(tr("chain.server_hint"), false, TextInputAction::Next, KeyboardKind::Url),
      port_("1080", false, TextInputAction::Next, KeyboardKind::Number),
      username_(tr("chain.optional"), false, TextInputAction::Next),
      password_(tr("chain.optional"), true, TextInputAction::Done, std::nullopt, {},
                [this](const Glib::ustring&) { save(); }),
      detourBox_(detourFace_, [this] { detach(pickDetour()); }) {
  set_margin_start(20);
  set_margin_end(20);
  set_margin_bottom(8);
  pack_start(editorTitle(tr(proxy_ ? "chain.edit_title" : "chain.add_title")), false, false);
  const auto labelled = [](Gtk::Box& into, const std::string& label, IosStyleInput& input) {
    into.pack_start(fieldLabel(label), false, false);
    input.entry().get_accessible()->set_name(label);
    into.pack_start(input, false, false);
  };
  labelled(*this, tr("chain.name"), name_);
  pack_start(fieldLabel(tr("chain.type")), false, false);
  pack_start(type_, false, false);
  labelled(serverColumn_, tr("chain.server"), server_);
  labelled(portColumn_, tr("chain.port"), port_);
  // Three parts of the sheet's 360 for the server, two for the port; the
  // entries ask for no width of their own.
  server_.entry().set_width_chars(1);
  port_.entry().set_width_chars(1);
  server_.entry().set_hexpand(true);
  port_.entry().set_hexpand(true);
  portColumn_.set_size_request(136, -1);
  addressRow_.pack_start(serverColumn_, Gtk::PACK_EXPAND_WIDGET);
  addressRow_.pack_start(portColumn_, Gtk::PACK_SHRINK);
  pack_start(addressRow_, false, false);
  labelled(*this, tr("chain.username"), username_);
  labelled(*this, tr("chain.password"), password_);
  if (proxy_) {
    name_.setText(proxy_->name);
    server_.setText(proxy_->server);
    if (proxy_->port >= 1) port_.setText(std::to_string(proxy_->port));
    username_.setText(proxy_->username);
    password_.setText(proxy_->password);
  }
  pack_start(fieldLabel(tr("chain.detour")), false, false);
  detourText_.set_text(detour_);
  detourText_.set_xalign(0);
  detourText_.set_ellipsize(Pango::ELLIPSIZE_END);
  setTextStyle(detourText_, 14);
  detourFace_.get_style_context()->add_class("oc-input");
  detourFace_.set_size_request(-1, 48);
  detourText_.set_margin_start(14);
  detourChevron_.set_margin_end(10);
  detourChevron_.get_style_context()->add_class("oc-muted");
  detourFace_.pack_start(detourText_, Gtk::PACK_EXPAND_WIDGET);
  detourFace_.pack_end(detourChevron_, Gtk::PACK_SHRINK);
  detourBox_.setAccessibleName(tr("chain.detour"));
  pack_start(detourBox_, false, false);
  pack_start(fieldHint(tr("chain.detour_hint")), false, false);
  pack_start(editorActions(
                 proxy_.has_value(), tr("chain.delete"),
                 [this] { handle_.close(ChainProxyEdit{std::nullopt, true}); }, [this] { save(); }),
             false, false);
  show_all();
}

Task<void> ChainProxyEditor::pickDetour() {
  const auto alive = lifetime_.guard();
  Task<std::optional<std::string>> picking = showDetourPicker(*this, candidates_, detour_);
  const std::optional<std::string> picked = co_await picking;
  if (!alive || !handle_.open() || !picked) co_return;
  detour_ = *picked;
  detourText_.set_text(detour_);
}

void ChainProxyEditor::save() {
  const std::string name(trimmed(name_.text().raw()));
  const std::string server(trimmed(server_.text().raw()));
  if (const auto problem = _problem(name, server, port_.text(), otherNames_, candidates_)) {
    AppToast::error(*this, tr(*problem));
    return;
  }
  ChainProxy proxy = proxy_.value_or(ChainProxy{});
  proxy.name = name;
  proxy.type = type_.chosen();
  proxy.server = server;
  proxy.port = _port(port_.text());
  proxy.username = std::string(trimmed(username_.text().raw()));
  proxy.password = password_.text();
  proxy.detour = detour_;
  handle_.close(ChainProxyEdit{proxy, false});
}

}  // namespace app
