#pragma once
// A FIG file: a named set of FIGs that the service provider stores at the ensemble
// provider's multiplexer and switches on and off. Static FIG files are switched by
// configurations and schedules, conditional FIG files by a trigger condition (a TTL input
// of the parallel port or a button of the operator interface).
//
// Text forms by mode: 0 the envelope to the control-file core, 1 the line of a
// configuration file's [FIGConfigData] section, 3 and 7 the description block of FIG
// file description and exchange files, 6 their key lines, 8 the entry of a scheduler file
// line, 9 the line of the operator's FIG file list, 10 the name in a scheduler info text.
// Names have at most 16 characters and are compared without regard to case.
#include <cstdint>
#include <string>
#include <vector>

#include "mainprogram/config/BaseData.h"

namespace vyd::mainprogram {

enum FigFileType : uint8_t {
  kFigFileStatic = 0,
  kFigFileConditionalAccess = 2,
  kFigFileUnknown = 3,
  kFigFileConditional = 4,
};

// Command ids of the conditional-FIG menus: 10000 + condition (external triggers, and the
// entries of the "switch off" menus) and 10600 + condition (internal, "switch on").
inline constexpr int kFirstExternalTriggerId = 10000;
inline constexpr int kLastExternalTriggerId = 10511;
inline constexpr int kFirstInternalTriggerId = 10600;
inline constexpr int kLastInternalTriggerId = 11111;

// One string item of a menu that the operator interface builds.
struct MenuEntry {
  std::string text;
  int commandId = 0;
  bool operator==(const MenuEntry&) const = default;
};
using MenuEntries = std::vector<MenuEntry>;

class CFIGFileData : public CBaseData {
 public:
  std::string Format(int mode) const;
  // Reads one line in the mode; an empty line gives FALSE in every mode.
  bool Fill(const std::string& line, int mode);

  // Sets the name and renames the FIG file in the head of its definition text
  // ("FIGFILE DEF <name> ...").
  void SetName(const std::string& name);
  const std::string& GetName() const { return m_Name; }

  // The readers of a scheduler file's FIG file entries (" %d %-16s") and of a list of
  // names separated by blanks; each moves pos past what it read.
  bool ReadScheduleEntry(const std::string& text, int& pos);
  bool ReadNameToken(const std::string& text, int& pos);

  // The condition a trigger pattern's low 7 bits match: the whole word with the flag,
  // else the condition masked with 63 while switched on and with 127 otherwise.
  uint16_t GetCondition(bool whole) const;
  int GetConditionClass() const { return (m_Condition >> 7) & 3; }
  uint16_t GetConditionWord() const { return m_Condition; }
  void SetCondition(uint16_t condition) { m_Condition = condition; }

  // Inserts the menu item "%s (%x/%02x)" at the position (10600 + condition with the
  // switch-on flag, else 10000 + condition), and then increments the position.
  void AddMenuEntry(MenuEntries& menu, int& position, bool switchOn) const;
  // Inserts the item (10000 + condition) at count + offset + 1, and increments count.
  void AddMenuEntryAfter(MenuEntries& menu, int& count, int offset) const;
  bool IsMenuCommand(int id) const;
  // The order of the conditional-FIG menus: by FIG type, extension, condition class.
  static int CompareConditional(const CFIGFileData& a, const CFIGFileData& b);

  uint8_t GetType() const { return m_Type; }
  void SetType(uint8_t type) { m_Type = type; }
  int32_t GetFigBps() const { return m_FigBps; }
  void SetFigBps(int32_t bps) { m_FigBps = bps; }
  const std::string& GetFigText() const { return m_Text; }
  void SetFigText(const std::string& text) { m_Text = text; }
  uint8_t GetCondType() const { return m_CondFigType; }
  void SetCondType(uint8_t type) { m_CondFigType = type; }
  uint8_t GetCondExt() const { return m_CondFigExt; }
  void SetCondExt(uint8_t ext) { m_CondFigExt = ext; }
  bool HasError() const { return m_Error != 0; }
  void SetError(bool error) { m_Error = error ? 1 : 0; }

  // The two questions the document and the views ask of a FIG file on air:
  // it belongs to the broadcast of its configuration when it is selected with it, of any
  // type. Such a FIG file stays stored at the multiplexer (it is never deleted as unused,
  // also while a condition keeps a conditional one off) and is stored and activated again
  // when the multiplexer has lost it.
  bool BelongsToBroadcast() const { return m_Selected != 0; }
  // It runs now when it belongs to the broadcast and, being conditional, is switched on by
  // its condition: it counts against the FIC capacity and shows "running".
  bool RunsNow() const { return m_Selected != 0 && (m_Type != kFigFileConditional || m_SwitchedOn != 0); }

  // The raw flags, for the places that store, copy or switch them.
  bool SelectedFlag() const { return m_Selected != 0; }
  void SetSelected(bool selected) { m_Selected = selected ? 1 : 0; }
  bool SwitchedOnFlag() const { return m_SwitchedOn != 0; }
  void SetCondFlag(bool on) { m_SwitchedOn = on ? 1 : 0; }

 private:
  uint8_t m_Type = kFigFileStatic;
  int32_t m_FigBps = 0;
  std::string m_Text;
  uint16_t m_Condition = 0;
  uint8_t m_CondFigType = 0;
  uint8_t m_CondFigExt = 0;
  int32_t m_Error = 0;
  int32_t m_Selected = 0;
  int32_t m_SwitchedOn = 0;
  std::string m_Name;
};

using CFIGFileList = std::vector<CFIGFileData>;

}  // namespace vyd::mainprogram
