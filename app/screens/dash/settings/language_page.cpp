#include "app/screens/dash/settings/language_page.h"

#include "app/components/kit/app_card.h"
#include "app/components/kit/icon.h"
#include "app/components/theme/theme.h"
#include "app/platform/localization.h"
#include "app/screens/dash/settings/locale_flag.h"
#include "app/screens/text_style.h"
#include "app/services/tray_service.h"

namespace app {

LanguagePage::LanguagePage(TrayService& tray) : SubPageFrame(tr("settings.language")), tray_(tray) {
  const ColorScheme& scheme = Theme::instance().scheme();
  const Locale current = Localization::instance().locale();
  list_.set_margin_start(20);
  list_.set_margin_end(20);
  list_.set_margin_top(8);
  list_.set_margin_bottom(20);
  for (const Locale& locale : Localization::supportedLocales()) {
    const bool chosen = locale == current;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->pack_start(*Gtk::make_managed<LocaleFlag>(locale, 24), Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<Gtk::Label>(localeName(locale));
    name->set_xalign(0);
    if (chosen) {
      setTextStyle(*name, 16, Pango::WEIGHT_SEMIBOLD, scheme.primary);
    } else {
      setTextStyle(*name, 16);
    }
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    if (chosen) row->pack_end(*Gtk::make_managed<Icon>("check", 22, scheme.primary), Gtk::PACK_SHRINK);
    auto* card = Gtk::make_managed<AppCard>(*row, 16);
    auto* tap = Gtk::make_managed<Pressable>(*card, [this, locale] { choose(locale); });
    tap->setAccessibleName(localeName(locale));
    tap->setChecked(chosen);
    cards_.push_back(tap);
    list_.pack_start(*tap, Gtk::PACK_SHRINK);
  }
  makeRadioGroup(cards_);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(list_);
  body().pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

void LanguagePage::choose(const Locale& locale) {
  if (!(locale == Localization::instance().locale())) {
    // Every screen listens for the change and re-translates itself.
    Localization::instance().setLocale(locale);
    detach(tray_.refresh());
  }
  close();
}

}  // namespace app
