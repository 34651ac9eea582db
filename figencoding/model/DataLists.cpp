/*
 * Fills the lists from the settings file and from the CONFDEF block of a configuration text, and
 * adds up the byte rate of the FIGs for that configuration. TakeConfDef and ParseConfDef share the
 * walk in WalkConfDef: the first stores entries and goes on past malformed lines, the second adds
 * to m_dMciByteRate and can stop at one. LoadFromIni begins with Reset, which empties the
 * configuration lists and the rate too, so it has to run before either of them.
 */
#include "figencoding/model/DataLists.h"

#include <algorithm>
#include <new>

#include "figencoding/model/ConfDefWords.h"
#include "figencoding/model/RepeatRates.h"
#include "figencoding/model/TextScanner.h"

namespace vyd::figencoding {
namespace {

enum class ConfDefLine { Other, SubChannel, Service, Component };

bool Holds(std::string_view text, std::string_view keyword) {
  return text.find(keyword) != std::string_view::npos;
}

// Walks the CONFDEF block of a configuration text, whole line by whole line: onStart()
// for each line that holds "CONFDEF DEF", then onLine(kind, line) for each line after the
// start (the start line included) until the first line that holds "CONFDEF END". onLine
// returning false ends the walk; the result is false then.
template <class Start, class Line>
bool WalkConfDef(std::string_view text, Start onStart, Line onLine) {
  bool started = false;
  size_t pos = 0;
  while (pos < text.size()) {
    // The last line may lack its newline: find gives npos, min cuts that to the text's size, and
    // pos then lies past the end and stops the loop.
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    if (Holds(line, "CONFDEF DEF")) {
      started = true;
      onStart();
    }
    // Tested before started, so an end line ahead of any start line finishes the walk with nothing
    // read and the result still true.
    if (Holds(line, "CONFDEF END")) break;
    if (!started) continue;
    ConfDefLine kind = ConfDefLine::Other;
    // A keyword is found anywhere in the line, but ConfDefWords drops a fixed 11 characters, so
    // the words come out right only when the keyword stands at the front.
    if (Holds(line, "SUBCHAN DEF"))
      kind = ConfDefLine::SubChannel;
    else if (Holds(line, "SERVICE DEF"))
      kind = ConfDefLine::Service;
    else if (Holds(line, "CMPNENT DEF"))
      kind = ConfDefLine::Component;
    if (kind != ConfDefLine::Other && !onLine(kind, line)) return false;
  }
  return true;
}

// N marks an absent value; it is neither a decimal nor a hex digit, so no number can be mistaken
// for it.
bool HoldsN(std::string_view word) {
  return Holds(word, "N");
}

}  // namespace

// A list added to the class has to be emptied here as well, or its old entries outlive a reload.
void CDataLists::Reset() {
  m_confSubChannels.RemoveAll();
  m_confServices.RemoveAll();
  m_localServices.RemoveAll();
  m_oeServices.RemoveAll();
  m_confComponents.RemoveAll();
  m_oeComponents.RemoveAll();
  m_regionLabels.RemoveAll();
  m_linkageSets.RemoveAll();
  m_localRdsPis.RemoveAll();
  m_oeRdsPis.RemoveAll();
  m_profileClusters.RemoveAll();
  m_localClusters.RemoveAll();
  m_oeEnsembles.RemoveAll();
  m_localDummyIds.RemoveAll();
  m_oeDummyIds.RemoveAll();
  m_appIds.RemoveAll();
  m_mciComponents.RemoveAll();
  m_ptyLabels.RemoveAll();
  m_sugs.RemoveAll();
  m_dMciByteRate = 0.0;
  m_settingsPath.clear();
}

void CDataLists::LoadFromIni(const std::filesystem::path& settingsPath) {
  Reset();
  m_settingsPath = settingsPath;
  m_localServices.LoadFromIni(settingsPath, 0);
  m_oeServices.LoadFromIni(settingsPath, 1);
  m_oeComponents.LoadFromIni(settingsPath, 1);
  m_localRdsPis.LoadFromIni(settingsPath, 0);
  m_oeRdsPis.LoadFromIni(settingsPath, 1);
  m_localClusters.Load(settingsPath);
  m_oeEnsembles.Load(settingsPath, 1);
  m_localDummyIds.Load(settingsPath, 0);
  m_oeDummyIds.Load(settingsPath, 1);
  m_appIds.Load(settingsPath);
  m_sugs.LoadFromIni(settingsPath);
}

int CDataLists::TakeConfDef(std::string_view text) {
  try {
    // The callback always returns true, so the walk's result needs no check. The results of the
    // line parsers are dropped too, which lets later lines in after a malformed one; 1 reports a
    // memory shortage, and entries made before it stay.
    WalkConfDef(
        text, [] {},
        [&](ConfDefLine kind, std::string_view line) {
          switch (kind) {
            case ConfDefLine::SubChannel:
              m_confSubChannels.AddFromSubchanDef(line);
              break;
            case ConfDefLine::Service:
              m_confServices.AddFromServiceDef(line);
              m_confComponents.AddFromServiceDef(line);
              break;
            case ConfDefLine::Component:
              m_mciComponents.ParseComponentLine(line);
              break;
            case ConfDefLine::Other:
              break;
          }
          return true;
        });
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int CDataLists::ParseConfDef(std::string_view text) {
  // Bytes per second of n bytes of FIG 0/e: n x 1000 / period, in floating point (a FIG
  // slower than once a second still counts its share).
  auto add = [this](double bytes, int extension) {
    // The repeat rate is used as a period in milliseconds: 7 bytes at a period of 2000 add 3.5.
    // ParseConfDef does not zero the sum, so a second call without Reset adds on top.
    m_dMciByteRate += bytes * 1000.0 / GetRepeatRate(extension);
  };
  int result = 0;
  try {
    const bool read = WalkConfDef(
        text, [&] { add(7, 0); },
        [&](ConfDefLine kind, std::string_view line) {
          ConfDefWords words(line);
          std::string w1, w2, word;
          if (!words.Take(w1)) return false;
          result = 0;  // a line that takes its first word clears a component pair left open
          switch (kind) {
            case ConfDefLine::SubChannel:
              if (!words.Take(w2)) return false;
              if (w2.find('L') != std::string::npos)
                add(6, 1);
              else if (w2.find('S') != std::string::npos)
                add(5, 1);
              else
                return false;
              return true;
            case ConfDefLine::Service: {
              const bool longSId = w1.size() == 8;
              if (w1.size() != 4 && !longSId) return false;
              if (!words.Skip() || !words.Skip() || !words.Take(word)) return false;
              const auto n = ScanDecimal(word);
              if (!n) return false;
              int counted = 0;
              for (int i = 0; i < *n; ++i) {
                if (!words.Take(word)) {
                  // The count announces more components than the line holds. The bytes below are
                  // still added and the walk goes on; the 1 is returned only if no later line
                  // clears it.
                  result = 1;
                  break;
                }
                if (!HoldsN(word)) ++counted;
                if (!words.Skip()) break;
              }
              // With a 4-digit SId, n 2 and the pairs "0 5 N 6", FIG 0/2 gets 2 x 2 + 5 = 9 bytes
              // and FIG 0/8 gets 7 x 1 = 7, as the N component is not counted.
              add(longSId ? 2.0 * *n + 7 : 2.0 * *n + 5, 2);
              add((longSId ? 9.0 : 7.0) * counted, 8);
              return true;
            }
            case ConfDefLine::Component: {
              if (!words.Take(w2)) return false;
              const bool audio = w2.find('A') != std::string::npos;
              const bool data = !audio && w2.find('S') != std::string::npos;
              const bool packet = !audio && !data && w2.find('P') != std::string::npos;
              const bool fidc = !audio && !data && !packet && w2.find('F') != std::string::npos;
              if (audio) {
                if (!words.Skip() || !words.Skip() || !words.Skip()) return false;
                // The rest is tested instead of a taken word because the last word may have no
                // blank behind it. An empty rest holds no N, so its 5 bytes count.
                if (!HoldsN(words.Rest())) add(5, 4);
              } else if (data || fidc) {
                if (!words.Skip() || !words.Skip() || !words.Skip() || !words.Take(word)) return false;
                if (!HoldsN(word)) add(5, 7);
                if (!HoldsN(words.Rest())) add(5, 4);
              } else if (packet) {
                if (!words.Skip() || !words.Skip() || !words.Skip() || !words.Take(word)) return false;
                if (!HoldsN(word)) add(6, 7);
                if (!words.Take(word)) return false;
                add(HoldsN(word) ? 7 : 9, 3);
              }
              return true;
            }
            case ConfDefLine::Other:
              return true;
          }
          return true;
        });
    // Bytes added before the bad line stay in m_dMciByteRate, so after this 1 the rate covers only
    // part of the configuration.
    if (!read) return 1;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return result;
}

}  // namespace vyd::figencoding
