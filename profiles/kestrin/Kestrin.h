#pragma once
// The profile database (coclass Kestrin): the one object of the server kestrin, shared by
// every client. It keeps the service-provider profiles the installation knows, each a
// profile object (libprofile) under a name, marks one of them as the current profile,
// and holds the ensemble-global FIG text (EGD). It listens to the STI controller
// (Pavonel) and stores every profile block the ensemble provider sends; the MCI and FIG
// file limits of the provider's CONINFO and FIGINFO answers go into the profiles. New
// profiles are appended to the Profile Data Base file (kestrin.sdb), the EGD is kept in
// kestrin.egd (profiles/database).
//
// Names: a received profile is named by the local time, "%Y%m%d%H_%M_%S" (16
// characters); one stored through AddProfile by "e" and that time (17). When the name of
// that second is taken, the next free second gives it, so no profile replaces another.
// "CURRENT" stands for the current profile.
//
// Everything runs on the thread that made the object (the server's single apartment):
// calls, the controller's events, and the commands of the object's hidden window. What
// shows the profile sheet or raises ReceivedNewProfile and KestrinChanged is posted to
// the window and runs after the call that caused it has returned. The dialogs come from
// the profile editor (libkestrin_gui); while one is open the thread keeps serving calls.
//
// The collaborators come in through KestrinSetup, so that the object can be made with
// stand-ins (tests) or with the real tray icon, controller and editor (kestrin's main).
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/component/Interface.h"
#include "platform/winmsg/Window.h"
#include "profiles/database/ProfileDatabaseFiles.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "profiles/kestrin_gui/KestrinGuiInterfaces.h"
#include "sti/pavonel/PavonelInterfaces.h"

namespace vyd::profiles {

// Registration names and identifiers of the class and its interfaces.
inline constexpr const char* kKestrinBusName = "com.vandrel.Kestrin";
inline constexpr const char* kKestrinAppId = "Kestrin";
inline constexpr const char* kKestrinProgId = "Kestrin.Kestrin.1";
inline constexpr const char* kKestrinVersionIndependentProgId = "Kestrin.Kestrin";
inline constexpr const char* kKestrinDescription = "Kestrin Class";
inline constexpr const char* kCLSID_Kestrin = "{BA1F44F0-F233-11D2-9505-00E0291BDFE3}";
inline constexpr const char* kIID_IKestrin = "{BA1F44EF-F233-11D2-9505-00E0291BDFE3}";
inline constexpr const char* kLIBID_Kestrin = "{6E2B90D4-3A71-4C85-B0F6-9D14E7A3C258}";
inline constexpr const char* kDIID__IKestrinEvents = "{F19C4A27-8E06-4B3D-A5D2-07B6C3E8914F}";
inline constexpr const char* kIID_IUnknown = "{00000000-0000-0000-C000-000000000046}";

// The commands of the hidden window.
inline constexpr platform::UINT ID_SHOW_USAGE = 110;         // the waiting sheet request with usage bars
inline constexpr platform::UINT ID_SHOW_PROFILE = 112;       // the waiting request, else the current profile
inline constexpr platform::UINT ID_RECEIVED_PROFILE = 113;   // fires ReceivedNewProfile
inline constexpr platform::UINT ID_RENAME_CURRENT = 114;     // the rename dialog for the current profile
inline constexpr platform::UINT ID_SELECT_CURRENT = 32768;   // Select_Profile
inline constexpr platform::UINT ID_LOAD_LOCAL = 32769;       // ReadLocalProfiles
inline constexpr platform::UINT ID_KESTRIN_CHANGED = 32770;  // fires KestrinChanged
inline constexpr platform::UINT ID_CONTROLLER_STARTED = 32771;  // the controller's server started anew
inline constexpr platform::UINT ID_APP_EXIT = 57665;         // ends the server

// The tray icon: identifier and menu 4589 (the icon's notifications come as 4590), its
// icons and tips. The menu 204 (never shown) holds the one item "KESTRIN_CHANGED", 32770.
inline constexpr int IDR_TRAYMENU = 4589;
inline constexpr platform::UINT WM_TRAY_NOTIFY = 4590;
inline constexpr int IDR_KESTRIN_CHANGED_MENU = 204;
inline constexpr int IDI_PROFILE = 201;     // a profile is current
inline constexpr int IDI_NO_PROFILE = 202;  // at start
inline constexpr const char* kTrayTip = "Profile Data Base";
inline constexpr const char* kTrayTipFormat = "Profile Data Base [%S]";
inline constexpr const char* kTrayIconFailed = "Creation of tray icon failed";

inline constexpr const char* kProfileTimeFormat = "%Y%m%d%H_%M_%S";
inline constexpr const char* kAddedProfilePrefix = "e";
inline constexpr const char* kLocalProfileFile = "Profile.spp";
// The FIG file whose block is the EGD.
inline constexpr const char* kEgdFigFile = "EnsGlobFigs_All";
// Set_MemoryLimit leaves a limit given so as it is.
inline constexpr uint16_t kLimitUnchanged = 0xFFFF;

// The local time t written with "%Y%m%d%H_%M_%S", after the prefix.
std::string ProfileTimeName(std::time_t t, std::string_view prefix = {});
// The name of the FIG file of a FIGFILE block: the word after its "FIGFILE DEF"; empty
// when the block does not begin so.
std::string FigFileNameOf(std::string_view block);

// The tray icon as the object drives it (Qt: KestrinTray.h). Its menu sends the commands
// to the object's window.
class IKestrinTray {
 public:
  virtual ~IKestrinTray() = default;
  virtual void SetIcon(int id) = 0;
  virtual void SetTip(const std::string& tip) = 0;
  virtual void Remove() = 0;
};

struct KestrinSetup {
  // The tray icon for the window; null where the desktop has none.
  std::function<std::shared_ptr<IKestrinTray>(const platform::WindowHandle& window)> makeTray;
  // The shared STI controller (Pavonel).
  std::function<HRESULT(std::shared_ptr<sti::ISTI_Logical>*)> makeController;
  // Watches the controller's server: started runs each time a server of it has started
  // (after one that ended, the controller held is dead); the watch lasts as long as the
  // token. Unset: no watch.
  std::function<std::shared_ptr<void>(std::function<void()> started)> watchController;
  // The profile editor (libkestrin_gui).
  std::function<HRESULT(std::shared_ptr<ICtrlGUIKestrin>*)> makeEditor;
  // New profile objects (default: libprofile's).
  ProfileFactory makeProfile;
  // Where kestrin.sdb, kestrin.egd and Profile.spp are (default: the station folder).
  std::optional<std::filesystem::path> folder;
  // The time of new names and records (default: the system clock).
  std::function<std::time_t()> now;
  // Exit has run: the server must end at once.
  std::function<void()> onExit;
};

class CKestrin final : public IKestrin, public component::ConnectionPoint<_IKestrinEvents> {
  struct Token {};

 public:
  // The object, not yet constructed.
  static std::shared_ptr<CKestrin> Create(KestrinSetup setup);
  CKestrin(Token, KestrinSetup setup);
  ~CKestrin() override;
  CKestrin(const CKestrin&) = delete;
  CKestrin& operator=(const CKestrin&) = delete;

  // The hidden window and the tray icon, the controller with the sinks Ressource, Info
  // and FigFile (in that order), the editor, then the files. What cannot be made is
  // logged and left out; the rest goes on. Always S_OK.
  HRESULT FinalConstruct();
  // The server ends without Exit: the sinks go, the controller, the editor and the
  // profiles are released (the files are up to date already).
  void FinalRelease();

  // S_OK for IKestrin.
  static HRESULT InterfaceSupportsErrorInfo(std::string_view interfaceName);

  // IKestrin
  // "CURRENT": the current profile; else the profile of the name. Null and E_FAIL when
  // there is none; the result of the query for riid otherwise (see KestrinInterfaces.xml).
  HRESULT Get_Profile(const std::string& PName, const std::string& riid,
                      std::shared_ptr<component::IUnknown>* PProfile) override;
  HRESULT Select_Current_Profile(const std::string& PName) override;
  // Profile.spp of the folder, else the file the editor asks the operator for; its
  // records go into the table (records of an empty profile are passed over), the first
  // name becomes current. E_FAIL when the chosen file cannot be read.
  HRESULT ReadLocalProfiles(std::string* PProfileName) override;
  HRESULT Get_ProfileNames(std::string* PNames) override;
  HRESULT Select_Profile(std::string* PProfile) override;
  // E_FAIL when PSPP is no profile. The sheet shows that object (a copy too) later.
  HRESULT ShowProfile(const std::shared_ptr<component::IUnknown>& PSPP) override;
  HRESULT ShowProfile_Usage(const std::shared_ptr<component::IUnknown>& PSPP, uint32_t PSUB, uint32_t PDS,
                            uint32_t PPS, uint32_t PSC, uint32_t PFIDC) override;
  HRESULT get_CurrentName(std::string* pVal) override;
  // In memory only. E_INVALIDARG for a name that cannot be given (ProfileNameRefusal);
  // E_FAIL when the block does not load.
  HRESULT InsertProfile(const std::string& ProfileName, const std::string& ProfileSTI) override;
  HRESULT Get_EGD(std::string* EGD) override;
  HRESULT ShutDown() override;
  // Also replaces the egd file.
  HRESULT Set_EGD(const std::string& EGD) override;
  // E_INVALIDARG for a new name that cannot be given; nothing changes for an old name
  // that is not stored or a new one equal to it.
  HRESULT Change_ProfileName(const std::string& POldName, const std::string& PNewName) override;
  HRESULT AddProfile(const std::string& SPPBlock, std::string* SPPName) override;

  // The events of the STI controller.
  void Receive_RESOURC(const std::string& PBlock);
  void Receive_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum);
  void Receive_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum);
  void Receive_FIGFILE(const std::string& PBlock);

  // For the server's main and tests.
  platform::WindowHandle Window() const { return window_.Handle(); }
  std::string Egd() const { return egd_; }
  uint8_t MciLimit() const { return mciLimit_; }
  uint8_t FigFileLimit() const { return figFileLimit_; }
  bool HasController() const { return controller_ != nullptr; }
  bool HasEditor() const { return editor_ != nullptr; }
  const ProfileTable& Profiles() const { return profiles_; }

 private:
  class RessourceSink;
  class InfoSink;
  class FigFileSink;

  // A sheet that waits for the window (ShowProfile, ShowProfile_Usage).
  struct SheetRequest {
    std::optional<std::string> name;
    std::shared_ptr<component::IUnknown> profile;
    std::optional<std::array<uint32_t, 5>> usage;  // SUB, DS, PS, SC, FIDC
  };

  void OnShowUsage();
  void OnShowProfile();
  void OnReceivedProfile();
  void OnRenameCurrent();
  void OnExit();

  HRESULT MakeProfile(std::shared_ptr<IProviderProfile>* profile);
  void ShowCreationFailure(HRESULT hr);
  void ConnectController();
  void DisconnectController();
  // The controller's server has started (again): a dead controller is made anew, so that
  // the ensemble provider's profiles keep coming.
  void OnControllerStarted();
  void ReleaseAll();
  // The name of the profile object in the table, if it is one.
  std::optional<std::string> NameOf(const std::shared_ptr<component::IUnknown>& object) const;
  // The stored profile whose block is this one, in name order.
  std::optional<std::string> FindBlock(const std::string& block) const;
  // The name of the time now after the prefix, or of the next second that is free.
  std::string FreeTimeName(std::string_view prefix) const;
  void ShowTip(const std::string& name);
  void SetIcon(int id);
  void Post(platform::UINT command);
  void AppendRecord(const std::string& name, IProviderProfile& profile);
  void WriteEgd();
  HRESULT QueueSheet(const std::shared_ptr<component::IUnknown>& PSPP,
                     std::optional<std::array<uint32_t, 5>> usage, platform::UINT command);
  // Renames a stored profile (Change_ProfileName, the rename command); the event of the
  // rename command runs between the table and the file.
  void Rename(const std::string& oldName, const std::string& newName,
              const std::function<void()>& beforeFile);

  KestrinSetup setup_;
  platform::Window window_;
  std::shared_ptr<IKestrinTray> tray_;
  std::shared_ptr<sti::ISTI_Logical> controller_;
  std::shared_ptr<void> controllerWatch_;
  std::shared_ptr<RessourceSink> ressourceSink_;
  std::shared_ptr<InfoSink> infoSink_;
  std::shared_ptr<FigFileSink> figFileSink_;
  uint32_t ressourceCookie_ = 0, infoCookie_ = 0, figFileCookie_ = 0;
  std::shared_ptr<ICtrlGUIKestrin> editor_;
  std::optional<CProfileDatabaseFiles> files_;

  ProfileTable profiles_;
  std::shared_ptr<IProviderProfile> current_;
  std::string currentName_;
  uint8_t mciLimit_ = 0;
  uint8_t figFileLimit_ = 0;
  std::string egd_;
  SheetRequest pending_;
  bool constructed_ = false;
  bool released_ = false;
};

}  // namespace vyd::profiles
