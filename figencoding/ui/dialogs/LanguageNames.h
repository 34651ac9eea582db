#pragma once
// The language names of the FIG-encoding program's language combos (FIG 0/5 and 0/17):
// the European list, line i for code i (0x00 to 0x2B), and the other list, line i for
// code 127 - i (0x7F down to 0x45) with line 59 for code 0x40 (background sound). Some
// dialogs add a line holding a single blank behind each list.
#include <array>
#include <string>

namespace vyd::figencoding::languages {

inline constexpr int kEuropeanCount = 44;
inline constexpr int kOtherCount = 60;
inline constexpr int kBackgroundSoundLine = 59;
inline constexpr int kBackgroundSoundCode = 0x40;

inline constexpr std::array<const char*, kEuropeanCount> kEuropean{
    "Unknown/not applicable", "Albanian", "Breton", "Catalan", "Croatian", "Welsh", "Czech", "Danish", "German",
    "English", "Spanish", "Esperanto", "Estonian", "Basque", "Faroese", "French", "Frisian", "Irish", "Gaelic",
    "Galician", "Icelandic", "Italian", "Lappish", "Latin", "Latvian", "Luxembourgian", "Lithuanian", "Hungarian",
    "Maltese", "Dutch", "Norwegian", "Occitan", "Polish", "Portuguese", "Romanian", "Romansh", "Serbian", "Slovak",
    "Slovene", "Finnish", "Swedish", "Turkish", "Flemish", "Walloon"};

inline constexpr std::array<const char*, kOtherCount> kOther{
    "Amharic", "Arabic", "Armenian", "Assamese", "Azerbijani", "Bambora", "Belorussian", "Bengali", "Bulgarian",
    "Burmese", "Chinese", "Churash", "Dari", "Fulani", "Georgian", "Greek", "Gujurati", "Gurani", "Hausa", "Hebrew",
    "Hindi", "Indonesian", "Japanese", "Kannada", "Kazakh", "Khmer", "Korean", "Laotian", "Macedonian", "Malagasy",
    "Malaysian", "Moldavian", "Marathi", "Ndebele", "Nepali", "Oriya", "Papamiento", "Persian", "Punjabi", "Pushtu",
    "Quechua", "Russian", "Ruthenian", "Serbo-Croat", "Shona", "Sinhalese", "Somali", "Sranan Tongo", "Swahili",
    "Tadzhik", "Tamil", "Tatar", "Telugu", "Thai", "Ukranian", "Urdu", "Uzbek", "Vietnamese", "Zulu",
    "Background sound/clean feed"};

// The code of a line of the other list, and the line of a code (-1: not in the list).
inline int OtherLineCode(int line) { return line == kBackgroundSoundLine ? kBackgroundSoundCode : 127 - line; }
inline int OtherCodeLine(int code) {
  if (code == kBackgroundSoundCode) return kBackgroundSoundLine;
  return code >= 69 && code <= 127 ? 127 - code : -1;
}

}  // namespace vyd::figencoding::languages
