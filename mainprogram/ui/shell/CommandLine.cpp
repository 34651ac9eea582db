/*
 * Reads the argument list twice over, independently: ReadStartSwitches collects the program's own
 * switches, and ParseCommandLine picks out the framework flags and a file name. Both work on plain
 * values; only the SwitchFlags object behind Switches() is shared by the whole process, and it
 * stays all false until Set is called.
 */
#include "mainprogram/ui/shell/CommandLine.h"

#include <string_view>

#include "common/StringUtil.h"

namespace vyd::mainprogram {
namespace {

// The switches an argument is made of, or none when anything else is in it.
bool ReadSwitchArgument(std::string_view argument, StartSwitches& out) {
  static constexpr std::string_view kSwitches[] = {"-IC", "-SP", "-DBG", "-WOE"};
  const std::string upper = ToUpperAscii(argument);
  std::string_view rest = upper;
  // Matches are gathered here first, so a bad tail discards the whole argument: "-DBGX" matches
  // -DBG, leaves "X", matches nothing more and returns false with out untouched.
  StartSwitches found;
  if (rest.empty()) return false;
  while (!rest.empty()) {
    bool matched = false;
    for (size_t i = 0; i < std::size(kSwitches); ++i) {
      if (rest.substr(0, kSwitches[i].size()) != kSwitches[i]) continue;
      bool* flags[] = {&found.ic, &found.sp, &found.dbg, &found.woe};
      *flags[i] = true;
      rest.remove_prefix(kSwitches[i].size());
      matched = true;
      break;
    }
    if (!matched) return false;
  }
  // Or-ing keeps the switches that earlier arguments set.
  out.ic = out.ic || found.ic;
  out.sp = out.sp || found.sp;
  out.dbg = out.dbg || found.dbg;
  out.woe = out.woe || found.woe;
  return true;
}

}  // namespace

StartSwitches ReadStartSwitches(const std::vector<std::string>& arguments) {
  StartSwitches s;
  for (const std::string& a : arguments) ReadSwitchArgument(a, s);
  return s;
}

void SwitchFlags::Set(const StartSwitches& s) {
  // Four separate atomic stores: a thread reading meanwhile may see some new and some old values.
  ic = s.ic;
  sp = s.sp;
  dbg = s.dbg;
  woe = s.woe;
}

StartSwitches SwitchFlags::Get() const { return {ic.load(), sp.load(), dbg.load(), woe.load()}; }

SwitchFlags& Switches() {
  static SwitchFlags flags;
  return flags;
}

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
  CCommandLineInfo info;
  for (const std::string& a : arguments) {
    // An unknown flag such as "-SP" is skipped here and so never becomes the file name.
    if (!a.empty() && (a[0] == '/' || a[0] == '-')) {
      const std::string_view flag = std::string_view(a).substr(1);
      if (EqualsNoCase(flag, "Embedding")) {
        info.m_bRunEmbedded = true;
        info.m_bShowSplash = false;
      } else if (EqualsNoCase(flag, "Automation")) {
        info.m_bRunAutomated = true;
        info.m_bShowSplash = false;
      }
    } else if (info.m_strFileName.empty()) {
      info.m_strFileName = a;
    }
  }
  return info;
}

}  // namespace vyd::mainprogram
