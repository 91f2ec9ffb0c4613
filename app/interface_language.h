#pragma once
// Pango picks glyph forms for Chinese, Japanese and Korean text by language:
// the same code point looks different in Simplified Chinese, Traditional
// Chinese (Hong Kong) and Japanese. GTK takes that language once from the
// process's C locale, which need not be the language the user chose in the
// app, so text is shaped in the interface language instead.
#include <pango/pango.h>

namespace app {

class Localization;

// From now on every text widget shapes its text in the language of
// `localization`, also after a change of language. Later calls do nothing.
void followInterfaceLanguage(Localization& localization);

// The language text widgets currently shape with (null before the first call).
PangoLanguage* interfaceLanguage();

}  // namespace app
