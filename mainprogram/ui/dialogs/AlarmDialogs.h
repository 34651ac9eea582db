#pragma once
// The alarm and error windows of the main program:
//
// CAlarmsDlg, the modeless dialog 9138 "Alarms" (the service multiplexer status, menu
//   command 33136 "SP Status"): for KORVA 1 (left half) and KORVA 2 (right half) the STI
//   input states (edits 1182 to 1184 and 1185 to 1187), the used encoder slots (lists 1169,
//   1170) and the active alarms (lists 1277, 1278). Without a second device only the left
//   half shows. Cancel hides the window.
// CAlarmEditDlg, dialog 262 "Alarm Priority": the priority class of one alarm ("hidden",
//   "A Alarm", "B Alarm" in combo 1422; the name in edit 1423; the number in static 1421).
// CErrorListDlg, the modeless dialog 227 "Error": the current error message (edit 1311,
//   several lines: the whole message wrapped, from its beginning) and the last 50 (list
//   1312, each with its whole text as its tip), newest first; Close hides it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/AlarmTable.h"
#include "mainprogram/config/CodecData.h"
#include "platform/ui/Dialog.h"

class QListWidget;

namespace vyd::mainprogram {

inline constexpr int IDD_ALARMS = 9138;
inline constexpr int IDD_ALARM_EDIT = 262;
inline constexpr int IDD_ERROR_LIST = 227;
inline constexpr int IDC_BACKCHANNEL_1 = 1182;
inline constexpr int IDC_HSD_1 = 1183;
inline constexpr int IDC_LSD_1 = 1184;
inline constexpr int IDC_BACKCHANNEL_2 = 1185;
inline constexpr int IDC_HSD_2 = 1186;
inline constexpr int IDC_LSD_2 = 1187;
inline constexpr int IDC_ENCODERS_1 = 1169;
inline constexpr int IDC_ENCODERS_2 = 1170;
inline constexpr int IDC_ALARMS_1 = 1277;
inline constexpr int IDC_ALARMS_2 = 1278;
inline constexpr int IDC_ALARM_NUMBER = 1421;
inline constexpr int IDC_ALARM_PRIORITY = 1422;
inline constexpr int IDC_ALARM_NAME = 1423;
inline constexpr int IDC_CURRENT_ERROR = 1311;
inline constexpr int IDC_ERROR_LIST = 1312;
inline constexpr size_t kMaxErrorEntries = 50;

// The lines of a device's alarm list.
std::vector<std::string> FormatAlarmLines(const CAlarmTable& table, const CCodecTable& codecs, int slotsInUse);
// The lines of a device's encoder list.
std::vector<std::string> FormatEncoderLines(const CCodecTable& codecs);
// The three STI input texts from the data bytes 1 to 5 (backchannel, HSD, LSD).
struct StiInputTexts {
  std::string backchannel, hsd, lsd;
};
StiInputTexts FormatStiInputs(const uint8_t* data);

class CAlarmsDlg : public platform::Dialog {
 public:
  explicit CAlarmsDlg(QWidget* parent = nullptr);
  ~CAlarmsDlg() override;

  const CAlarmTable* m_pAlarms[2] = {nullptr, nullptr};
  const CCodecTable* m_pCodecs[2] = {nullptr, nullptr};
  const bool* m_pRedundant = nullptr;
  std::string m_strInputs[6];

  // A device message of that code and data (length bytes) for device 1 or 2.
  void UpdateFromDevice(int device, int code, const uint8_t* data, size_t length, int slotsInUse);
  std::vector<std::string> Lines(int listId) const;
  // Shows (sized by the redundancy flag) or hides the window.
  void ShowWindow(bool show);
  QRect FullRect() const { return m_full; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnCancel() override { hide(); }
  void showEvent(QShowEvent* event) override;

 private:
  void FillAlarms(int device, int slotsInUse);
  void FillEncoders(int device, const uint8_t* data);
  QRect m_full;
};

class CAlarmEditDlg : public platform::Dialog {
 public:
  explicit CAlarmEditDlg(QWidget* parent = nullptr);
  ~CAlarmEditDlg() override;
  void SetAlarm(int number, int priority, const std::string& name);
  int GetPriority() const { return m_nPriority + 2; }
  int m_nPriority = -1;
  std::string m_strName;
  std::string m_strNumber;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

// Runs dialog 262; the chosen priority (2, 3 or 4) after OK.
std::optional<int> EditAlarmPriority(int number, int priority, const std::string& name, QWidget* parent = nullptr);

class CErrorListDlg : public platform::Dialog {
 public:
  explicit CErrorListDlg(QWidget* parent = nullptr);
  ~CErrorListDlg() override;
  void ShowError(const std::string& text);
  std::vector<std::string> Entries() const;
  std::string CurrentMessage() const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void OnCancel() override { hide(); }
};

}  // namespace vyd::mainprogram
