/*
 * Keeps a table of provider profiles by name, one of which can be current, and feeds it from the
 * database file, imported files, callers and the events of the STI controller. FinalConstruct
 * connects the hidden window, tray icon, controller, editor and files, in that order; FinalRelease
 * or OnExit takes them down. Work that shows a dialog or tells clients something is mostly posted
 * to the window as a command and done when its queue is served. current_ and currentName_ change
 * together, and a profile's identity is its object, not its text.
 */
#include "profiles/kestrin/Kestrin.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/Files.h"
#include "common/Format.h"
#include "common/StringUtil.h"
#include "common/TextFile.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/component/Component.h"
#include "profiles/database/SppRecord.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::profiles {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::E_POINTER;
using platform::FAILED;
using platform::LogLevel;
using platform::LogLine;
using platform::S_OK;

// The name is the local time in kProfileTimeFormat behind the prefix, so it changes with the time
// zone of the process.
std::string ProfileTimeName(std::time_t t, std::string_view prefix) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  // strftime returns 0 when the text does not fit and then leaves the buffer undefined; the empty
  // text put there makes the result the prefix alone.
  if (std::strftime(text, sizeof text, kProfileTimeFormat, &local) == 0) text[0] = '\0';
  return std::string(prefix) + text;
}

// Returns the third word of a block that begins with FIGFILE DEF: "FIGFILE DEF EnsGlobFigs_All 1;"
// gives "EnsGlobFigs_All". Another beginning, or a text that ends too soon, gives the empty text.
std::string FigFileNameOf(std::string_view block) {
  // isspace is undefined for negative values, which a plain char can have, hence the cast.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t pos = 0;
  const auto skip = [&] {
    while (pos < block.size() && space(block[pos])) ++pos;
  };
  // Stops before a ";" without passing it, and skip does not pass it either. In "FIGFILE; DEF X"
  // the second word is therefore empty and the block is refused.
  const auto word = [&] {
    const size_t begin = pos;
    while (pos < block.size() && !space(block[pos]) && block[pos] != ';') ++pos;
    return block.substr(begin, pos - begin);
  };
  skip();
  if (word() != "FIGFILE") return {};
  skip();
  if (word() != "DEF") return {};
  skip();
  return std::string(word());
}

namespace {

// The interface that riid names, as a bus name; empty for the object itself.
std::string InterfaceNameOf(std::string_view riid) {
  // For these the caller gets the profile object as it is, without a query by name.
  if (riid.empty() || riid == "IUnknown" || EqualsNoCase(riid, kIID_IUnknown)) return {};
  const std::pair<const char*, const char*> known[] = {
      {kIID_IProviderProfile, component::InterfaceTraits<IProviderProfile>::Name()},
      {kIID_IProviderCapacity, component::InterfaceTraits<IProviderCapacity>::Name()},
      {kIID_IProviderStreamLimits, component::InterfaceTraits<IProviderStreamLimits>::Name()},
      {kIID_IProviderIDLimits, component::InterfaceTraits<IProviderIDLimits>::Name()},
      {kIID_IMemoryLimits, component::InterfaceTraits<IMemoryLimits>::Name()},
  };
  for (const auto& [iid, name] : known)
    if (EqualsNoCase(riid, iid)) return name;
  // An id outside the table is taken to be a bus name already, so callers can pass either form;
  // the query made with it decides whether the profile has that interface.
  return std::string(riid);
}

// The description comes from the platform's error info and not from hr. That is why
// ConnectController and FinalConstruct clear the info before they make an object: a text left by
// an earlier failure would be logged with the new one.
std::string Status(HRESULT hr) {
  auto info = platform::GetErrorInfo();
  return Format("0x%08X%s%s", static_cast<unsigned>(hr), info ? ": " : "",
                info ? info->description.c_str() : "");
}

// A whole file read in text mode into one zero-terminated text; nullopt when it is no
// file that can be read.
std::optional<std::string> ReadProfileFile(const std::filesystem::path& path) {
  // With an error code given, a missing path or a folder makes the check false instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto text = ReadTextFile(path);
  if (text) {
    const size_t nul = text->find('\0');
    if (nul != std::string::npos) text->resize(nul);
  }
  return text;
}

}  // namespace

// ======================================================================= the sinks

class CKestrin::RessourceSink final : public sti::_ISTI_LogicalRessourceEvents {
 public:
  // The owner is a plain pointer, so the sink does not keep the database alive.
  // DisconnectController sets it to null, after which a late event is dropped here.
  explicit RessourceSink(CKestrin* owner) : owner(owner) {}
  void Receive_RESOURC(const std::string& PBlock) override {
    if (owner) owner->Receive_RESOURC(PBlock);
  }
  CKestrin* owner;
};

// Passes the two limit events on under the same owner rule as RessourceSink.
class CKestrin::InfoSink final : public sti::_ISTI_LogicalInfoEvents {
 public:
  explicit InfoSink(CKestrin* owner) : owner(owner) {}
  void Receive_CONINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override {
    if (owner) owner->Receive_CONINFO_DEF(PMaxNum, PUsedNum);
  }
  void Receive_FIGINFO_DEF(uint8_t PMaxNum, uint8_t PUsedNum) override {
    if (owner) owner->Receive_FIGINFO_DEF(PMaxNum, PUsedNum);
  }
  CKestrin* owner;
};

class CKestrin::FigFileSink final : public sti::_ISTI_LogicalFigFileEvents {
 public:
  explicit FigFileSink(CKestrin* owner) : owner(owner) {}
  void Receive_FIGFILE(const std::string& PBlock) override {
    if (owner) owner->Receive_FIGFILE(PBlock);
  }
  CKestrin* owner;
};

// ======================================================================= life

std::shared_ptr<CKestrin> CKestrin::Create(KestrinSetup setup) {
  // Creates the object without any connection to the outside; window, controller, editor and files
  // come with FinalConstruct.
  return std::make_shared<CKestrin>(Token{}, std::move(setup));
}

CKestrin::CKestrin(Token, KestrinSetup setup) : setup_(std::move(setup)), egd_(kDefaultEgd) {
  // makeProfile and now are called later without a test, so they must be set from here on. The
  // other makers and callbacks of the setup may stay empty and are tested where they are used.
  if (!setup_.makeProfile) setup_.makeProfile = CreateProviderProfile;
  if (!setup_.now) setup_.now = [] { return std::time(nullptr); };
}

// After an earlier FinalRelease or OnExit, released_ is set and this call does nothing.
CKestrin::~CKestrin() {
  FinalRelease();
}

HRESULT CKestrin::InterfaceSupportsErrorInfo(std::string_view interfaceName) {
  return interfaceName == component::InterfaceTraits<IKestrin>::Name() ? S_OK : platform::S_FALSE;
}

// A second call returns at once, since it would connect new sinks and read the files again. Parts
// that cannot be made are logged and left out, and the result is S_OK in any case.
HRESULT CKestrin::FinalConstruct() {
  if (constructed_) return S_OK;
  constructed_ = true;

  // 1. The hidden window and the tray icon.
  std::string error;
  if (!window_.Create({}, &error)) LogLine(LogLevel::Error, "the window of the profile database: " + error);
  // The handlers return nothing, so the comma expression supplies the 0 that answers the message.
  // They capture this, and FinalRelease destroys the window before the object is gone.
  window_.OnCommand(ID_SHOW_USAGE, [this](const platform::Message&) { return OnShowUsage(), 0; });
  window_.OnCommand(ID_SHOW_PROFILE, [this](const platform::Message&) { return OnShowProfile(), 0; });
  window_.OnCommand(ID_RECEIVED_PROFILE, [this](const platform::Message&) { return OnReceivedProfile(), 0; });
  window_.OnCommand(ID_RENAME_CURRENT, [this](const platform::Message&) { return OnRenameCurrent(), 0; });
  // The chosen name is not needed here, because Select_Profile has already made that profile
  // current.
  window_.OnCommand(ID_SELECT_CURRENT, [this](const platform::Message&) {
    std::string chosen;
    Select_Profile(&chosen);
    return platform::LRESULT{0};
  });
  window_.OnCommand(ID_LOAD_LOCAL, [this](const platform::Message&) {
    std::string first;
    ReadLocalProfiles(&first);
    return platform::LRESULT{0};
  });
  // AddProfile posts this command, so clients hear of the change from the window's queue and not
  // in the middle of the call that made it.
  window_.OnCommand(ID_KESTRIN_CHANGED, [this](const platform::Message&) {
    component::Fire<_IKestrinEvents>(*this, [](_IKestrinEvents& s) { s.KestrinChanged(); });
    return platform::LRESULT{0};
  });
  window_.OnCommand(ID_APP_EXIT, [this](const platform::Message&) { return OnExit(), 0; });
  window_.OnMessage(platform::WM_TIMER, [](const platform::Message&) { return platform::LRESULT{0}; });

  // The tray is made with the window's handle, so the window has to come first.
  if (setup_.makeTray) tray_ = setup_.makeTray(window_.Handle());
  if (tray_) {
    tray_->SetTip(kTrayTip);
    tray_->SetIcon(IDI_NO_PROFILE);
  } else {
    // A server without a tray (no display) goes on without its icon.
    LogLine(LogLevel::Info,
            std::string(kTrayIconFailed) + ": the profile database runs without its tray icon");
  }

  // 2. The STI controller and the three sinks.
  ConnectController();
  // Set before the watch is made, so a start reported at once already has its handler.
  window_.OnCommand(ID_CONTROLLER_STARTED, [this](const platform::Message&) {
    OnControllerStarted();
    return platform::LRESULT{0};
  });
  if (setup_.watchController)
    controllerWatch_ = setup_.watchController([w = window_.Handle()] {
      // The callback holds the window handle and not this, and it only posts: the reconnecting is
      // done when the window serves its queue.
      platform::PostMessage(w, platform::WM_COMMAND, ID_CONTROLLER_STARTED);
    });

  // 3. The profile editor.
  if (setup_.makeEditor) {
    platform::ClearErrorInfo();
    const HRESULT hr = setup_.makeEditor(&editor_);
    // Success without an object counts as failure, so code that finds editor_ set can call it.
    if (FAILED(hr) || !editor_) {
      LogLine(LogLevel::Warning, "the profile editor could not be made (" + Status(hr) +
                                     "): the profile database shows no dialogs");
      editor_.reset();
    }
  }

  // 4. The files, whatever of the above could be made.
  files_.emplace(setup_.folder ? *setup_.folder : platform::StationFolder());
  // Fills the table only. No profile becomes current by being read from the database; that takes a
  // selection, an import or a profile from the controller.
  files_->ReadDatabase(profiles_, setup_.makeProfile);
  egd_ = files_->ReadEgd();
  return S_OK;
}

// Called at construction and again from OnControllerStarted, which drops the old connection first.
// If no controller can be made, controller_ stays empty and the database works on with its files
// and callers.
void CKestrin::ConnectController() {
  if (!setup_.makeController) return;
  platform::ClearErrorInfo();
  const HRESULT hr = setup_.makeController(&controller_);
  if (FAILED(hr) || !controller_) {
    LogLine(LogLevel::Warning, "the STI controller could not be made (" + Status(hr) +
                                   "): profiles of the ensemble provider are not received");
    controller_.reset();
    return;
  }
  ressourceSink_ = std::make_shared<RessourceSink>(this);
  infoSink_ = std::make_shared<InfoSink>(this);
  figFileSink_ = std::make_shared<FigFileSink>(this);
  // A sink that cannot be connected is logged and the remaining ones are still tried, so the loss
  // of one kind of event does not cost the others.
  const auto advise = [&](HRESULT result, const char* which) {
    if (FAILED(result))
      LogLine(LogLevel::Warning, std::string("the sink of the controller's ") + which +
                                     " events could not be connected (" + Status(result) + ")");
  };
  advise(
      component::Advise<sti::_ISTI_LogicalRessourceEvents>(
          controller_, std::shared_ptr<sti::_ISTI_LogicalRessourceEvents>(ressourceSink_), &ressourceCookie_),
      "profile");
  advise(component::Advise<sti::_ISTI_LogicalInfoEvents>(
             controller_, std::shared_ptr<sti::_ISTI_LogicalInfoEvents>(infoSink_), &infoCookie_),
         "information");
  advise(component::Advise<sti::_ISTI_LogicalFigFileEvents>(
             controller_, std::shared_ptr<sti::_ISTI_LogicalFigFileEvents>(figFileSink_), &figFileCookie_),
         "FIG file");
}

// Must run while controller_ is still held, since the sinks are disconnected through it. A second
// call finds the cookies zero and the sinks gone, so ShutDown followed by ReleaseAll does no harm.
void CKestrin::DisconnectController() {
  if (controller_) {
    // A cookie other than zero marks a sink that was connected.
    if (ressourceCookie_)
      component::Unadvise<sti::_ISTI_LogicalRessourceEvents>(controller_, ressourceCookie_);
    if (infoCookie_) component::Unadvise<sti::_ISTI_LogicalInfoEvents>(controller_, infoCookie_);
    if (figFileCookie_) component::Unadvise<sti::_ISTI_LogicalFigFileEvents>(controller_, figFileCookie_);
  }
  ressourceCookie_ = infoCookie_ = figFileCookie_ = 0;
  // an event already on its way finds no owner
  if (ressourceSink_) ressourceSink_->owner = nullptr;
  if (infoSink_) infoSink_->owner = nullptr;
  if (figFileSink_) figFileSink_->owner = nullptr;
  ressourceSink_.reset();
  infoSink_.reset();
  figFileSink_.reset();
}

void CKestrin::OnControllerStarted() {
  // ShutDown and ReleaseAll drop the watch. A start command still in the queue at that time ends
  // here and does not connect the controller again.
  if (released_ || !controllerWatch_) return;
  int16_t state = 0;
  // Reading the socket state is a probe: only RPC_E_DISCONNECTED shows that the held controller is
  // gone. Any other result, even another error, keeps the connection. Without a controller there
  // is nothing to probe and a connection is tried.
  if (controller_ && controller_->get_SocketState(&state) != component::RPC_E_DISCONNECTED) return;
  LogLine(LogLevel::Info, "the STI controller was started again: its events are taken from the new one");
  DisconnectController();
  controller_.reset();
  ConnectController();
}

void CKestrin::ReleaseAll() {
  // The watch goes first so that it posts no further start while the rest is released. egd_ and
  // files_ are left alone, because OnExit writes the EGD after this call.
  controllerWatch_.reset();
  DisconnectController();
  controller_.reset();
  editor_.reset();
  profiles_.clear();
  current_.reset();
  currentName_.clear();
  pending_ = SheetRequest{};
}

void CKestrin::FinalRelease() {
  // The flag is set before anything is released, so a call that comes back in during the release
  // returns here.
  if (released_) return;
  released_ = true;
  ReleaseAll();
  if (tray_) tray_->Remove();
  tray_.reset();
  window_.Destroy();
}

void CKestrin::OnExit() {
  // 1. to 3.: the icon goes, everything is released, the EGD is written.
  if (tray_) tray_->Remove();
  // The controller is disconnected before the EGD is written, so no later FIG file event can
  // change the text.
  ReleaseAll();
  WriteEgd();
  // 4. the window goes and the server ends at once, whatever clients still hold it.
  released_ = true;
  tray_.reset();
  window_.Destroy();
  // Comes last, when window, tray and profiles are gone. With released_ set, the destructor has
  // nothing more to release.
  if (setup_.onExit) setup_.onExit();
}

// ======================================================================= helpers

HRESULT CKestrin::MakeProfile(std::shared_ptr<IProviderProfile>* profile) {
  // Gives either S_OK with an object or a failure with none. A maker that reports success but
  // leaves the pointer empty is turned into E_FAIL, so callers test the result alone.
  profile->reset();
  const HRESULT hr = setup_.makeProfile(profile);
  if (FAILED(hr) || !*profile) {
    profile->reset();
    return FAILED(hr) ? hr : E_FAIL;
  }
  return S_OK;
}

void CKestrin::ShowCreationFailure(HRESULT hr) {
  platform::MessageBox(Format("%ld : %x", static_cast<long>(hr), static_cast<unsigned>(hr)), "");
}

// Compares objects, not texts: a copy of a stored profile has no name here, even if its block is
// the same.
std::optional<std::string> CKestrin::NameOf(const std::shared_ptr<component::IUnknown>& object) const {
  for (const auto& [name, profile] : profiles_)
    if (component::SameObject(profile, object)) return name;
  return std::nullopt;
}

// Both sides must be texts written by Get, so callers load a received block into a profile and
// pass what Get returns, not the text they received. If several profiles match, the first in the
// table's order is named.
std::optional<std::string> CKestrin::FindBlock(const std::string& block) const {
  for (const auto& [name, profile] : profiles_) {
    std::string text;
    if (!FAILED(profile->Get(&text)) && text == block) return name;
  }
  return std::nullopt;
}

// If the profile named for 12:07:03 exists, 12:07:04 is tried, and so on. The loop looks at the
// table, so the caller has to store the profile before it asks for another name.
std::string CKestrin::FreeTimeName(std::string_view prefix) const {
  std::time_t t = setup_.now();
  std::string name = ProfileTimeName(t, prefix);
  // Two profiles in one second: the next second that names no profile (the name keeps
  // its length, so it still fits the files and the other programs).
  while (profiles_.count(name)) name = ProfileTimeName(++t, prefix);
  return name;
}

void CKestrin::ShowTip(const std::string& name) {
  if (tray_) tray_->SetTip(Format(kTrayTipFormat, name.c_str()));
}

void CKestrin::SetIcon(int id) {
  if (tray_) tray_->SetIcon(id);
}

// Returns without waiting for the command. The handlers therefore see the state at the time the
// window serves its queue. A failure is logged and does not reach the caller.
void CKestrin::Post(platform::UINT command) {
  if (!platform::PostMessage(window_.Handle(), platform::WM_COMMAND, command))
    LogLine(LogLevel::Warning,
            Format("the command %u could not be posted to the profile database's window", command));
}

// The record is dated with the time of writing, which can be earlier than the time in the name
// when FreeTimeName had to move on. files_ is empty until the last step of FinalConstruct, and
// nothing is written before that.
void CKestrin::AppendRecord(const std::string& name, IProviderProfile& profile) {
  if (files_) files_->AppendRecord(name, profile, setup_.now());
}

void CKestrin::WriteEgd() {
  if (files_) files_->WriteEgd(egd_);
}

// ======================================================================= IKestrin

HRESULT CKestrin::Get_Profile(const std::string& PName, const std::string& riid,
                              std::shared_ptr<component::IUnknown>* PProfile) {
  if (!PProfile) return E_POINTER;
  PProfile->reset();
  std::shared_ptr<IProviderProfile> profile;
  // "CURRENT" is answered from current_ and not looked up in the table, so it fails while no
  // profile is current.
  if (PName == kCurrentProfileName) {
    profile = current_;
  } else if (auto it = profiles_.find(PName); it != profiles_.end()) {
    profile = it->second;
  }
  if (!profile) return E_FAIL;
  const std::string name = InterfaceNameOf(riid);
  if (name.empty()) {
    *PProfile = profile;
    // The caller holds the stored object itself, not a copy, so NameOf can find its name again
    // when it is passed to ShowProfile.
    return S_OK;
  }
  return component::QueryInterfaceByName(profile, name, PProfile);
}

HRESULT CKestrin::Select_Current_Profile(const std::string& PName) {
  // Selecting the current profile again needs no entry in the table and still refreshes the icon
  // and limits and posts the event.
  if (!((PName == currentName_ || PName == kCurrentProfileName) && current_)) {
    auto it = profiles_.find(PName);
    // An unknown name changes nothing and is no error. Select_Profile relies on this when its
    // dialog gives back an empty name.
    if (it == profiles_.end()) return S_OK;
    current_ = it->second;
    currentName_ = PName;
  }
  ShowTip(currentName_);
  SetIcon(IDI_PROFILE);
  // The controller's limit events reach the profile that is current at the time; one selected
  // later gets the remembered limits here.
  current_->Set_MemoryLimit(mciLimit_, figFileLimit_);
  Post(ID_RECEIVED_PROFILE);
  return S_OK;
}

HRESULT CKestrin::ReadLocalProfiles(std::string* PProfileName) {
  if (!PProfileName) return E_POINTER;
  PProfileName->clear();
  // Without a folder in the setup the import looks in the working directory, whereas the database
  // files come from the station folder.
  const std::filesystem::path folder = setup_.folder ? *setup_.folder : std::filesystem::current_path();
  std::optional<std::string> text;
  // The local file has precedence; the editor is asked for a path only when that file is missing
  // or cannot be read.
  if (auto local = FindFileNoCase(folder, kLocalProfileFile)) text = ReadProfileFile(*local);
  if (!text) {
    std::string path, fileName;
    if (auto editor = editor_) editor->GetLocalProfileFile(&path, &fileName);
    // An empty path means that no file was named. The call then succeeds with an empty profile
    // name and leaves the table as it was.
    if (path.empty()) return S_OK;
    text = ReadProfileFile(path);
    if (!text) return platform::Error("The profile file " + path + " cannot be read.");
  }
  // An import adds and replaces profiles; a record of an empty profile takes none away.
  ReadProfileText(*text, profiles_, setup_.makeProfile, EmptyRecord::IsIgnored);
  // The first profile of the whole table becomes current, which may be one that was there before
  // the import. Clients get no event; the name goes back to the caller.
  if (!profiles_.empty()) {
    const auto& [name, profile] = *profiles_.begin();
    current_ = profile;
    currentName_ = name;
    *PProfileName = name;
    ShowTip(name);
  }
  SetIcon(IDI_PROFILE);
  return S_OK;
}

HRESULT CKestrin::Get_ProfileNames(std::string* PNames) {
  if (!PNames) return E_POINTER;
  PNames->clear();
  for (const auto& [name, profile] : profiles_) {
    // The line break goes between names and not after the last: "A" and "B" give "A\nB", and an
    // empty table gives the empty text.
    if (!PNames->empty()) *PNames += '\n';
    *PNames += name;
  }
  return S_OK;
}

HRESULT CKestrin::Select_Profile(std::string* PProfile) {
  if (!PProfile) return E_POINTER;
  PProfile->clear();
  // The first line is the current name. With B current among A, B and C the list is "B\nA\nC\n";
  // with none current it starts with an empty line. A list of just "\n" offers nothing to choose,
  // so no dialog is shown.
  std::string list = currentName_ + "\n";
  for (const auto& [name, profile] : profiles_)
    if (profile != current_) list += name + "\n";
  if (auto editor = editor_; list != "\n" && editor) editor->SelectProfile(list, PProfile);
  // The name is looked up afresh, since the table may have changed while the dialog was open.
  return Select_Current_Profile(*PProfile);
}

// Notes the request and returns, so the caller does not wait until the dialog is closed.
HRESULT CKestrin::QueueSheet(const std::shared_ptr<component::IUnknown>& PSPP,
                             std::optional<std::array<uint32_t, 5>> usage, platform::UINT command) {
  // The query only checks that the object is a profile. The object as passed is what pending_
  // keeps alive until the command runs.
  std::shared_ptr<IProviderProfile> profile;
  if (!PSPP || FAILED(component::Query(PSPP, &profile)))
    return platform::Error("The object to show is no profile.", E_FAIL);
  // A request that still waits is replaced.
  pending_.name = NameOf(PSPP);
  pending_.profile = PSPP;
  pending_.usage = usage;
  Post(command);
  return S_OK;
}

HRESULT CKestrin::ShowProfile(const std::shared_ptr<component::IUnknown>& PSPP) {
  return QueueSheet(PSPP, std::nullopt, ID_SHOW_PROFILE);
}

HRESULT CKestrin::ShowProfile_Usage(const std::shared_ptr<component::IUnknown>& PSPP, uint32_t PSUB,
                                    uint32_t PDS, uint32_t PPS, uint32_t PSC, uint32_t PFIDC) {
  return QueueSheet(PSPP, std::array<uint32_t, 5>{PSUB, PDS, PPS, PSC, PFIDC}, ID_SHOW_USAGE);
}

HRESULT CKestrin::get_CurrentName(std::string* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = currentName_;
  return S_OK;
}

// The caller chooses the name, and an existing entry of that name is replaced. The profile goes
// into the table alone; AddProfile also writes a record.
HRESULT CKestrin::InsertProfile(const std::string& ProfileName, const std::string& ProfileSTI) {
  if (const std::string why = ProfileNameRefusal(ProfileName); !why.empty())
    return platform::Error(why, E_INVALIDARG);
  std::shared_ptr<IProviderProfile> profile;
  if (FAILED(MakeProfile(&profile))) return platform::Error("No profile object could be made.", E_FAIL);
  if (FAILED(profile->Set(ProfileSTI))) return platform::Error("The profile block does not load.", E_FAIL);
  std::string block;
  profile->Get(&block);
  // A block that loads but yields an empty profile is not stored, and the call still succeeds.
  if (!block.empty()) profiles_[ProfileName] = std::move(profile);
  return S_OK;
}

HRESULT CKestrin::Get_EGD(std::string* EGD) {
  if (!EGD) return E_POINTER;
  *EGD = egd_;
  return S_OK;
}

HRESULT CKestrin::ShutDown() {
  // The watch goes before the connection, so a restarted controller is not connected again.
  // Window, tray, editor and files stay, and the object can still be called.
  controllerWatch_.reset();
  DisconnectController();
  profiles_.clear();
  current_.reset();
  currentName_.clear();
  return S_OK;
}

HRESULT CKestrin::Set_EGD(const std::string& EGD) {
  egd_ = EGD;
  WriteEgd();
  return S_OK;
}

// oldName must be in the table, which both callers check, because the entry is used without a
// test. It must not refer to currentName_ either: that string is overwritten before the file is
// renamed. A profile already stored as newName is replaced.
void CKestrin::Rename(const std::string& oldName, const std::string& newName,
                      const std::function<void()>& beforeFile) {
  auto it = profiles_.find(oldName);
  std::shared_ptr<IProviderProfile> profile = std::move(it->second);
  profiles_.erase(it);
  profiles_[newName] = profile;
  if (profile == current_) {
    currentName_ = newName;
    ShowTip(newName);
  }
  if (beforeFile) beforeFile();
  if (files_) files_->RenameInFile(oldName, newName);
}

HRESULT CKestrin::Change_ProfileName(const std::string& POldName, const std::string& PNewName) {
  if (const std::string why = ProfileNameRefusal(PNewName); !why.empty())
    return platform::Error(why, E_INVALIDARG);
  // An unknown old name or an unchanged one is accepted and does nothing. The new name is checked
  // before this, so a bad one is an error even then.
  if (!profiles_.count(POldName) || PNewName == POldName) return S_OK;
  // Another profile under the current one's name would leave two profiles of one name:
  // the current one and, in the table and the file, the renamed one.
  if (current_ && PNewName == currentName_)
    return platform::Error("The profile name \"" + PNewName + "\" cannot be used: it is the name of the current profile.",
                           E_INVALIDARG);
  Rename(POldName, PNewName, {});
  return S_OK;
}

HRESULT CKestrin::AddProfile(const std::string& SPPBlock, std::string* SPPName) {
  if (!SPPName) return E_POINTER;
  SPPName->clear();
  std::shared_ptr<IProviderProfile> profile;
  if (const HRESULT hr = MakeProfile(&profile); FAILED(hr)) {
    ShowCreationFailure(hr);
    return E_FAIL;
  }
  if (FAILED(profile->Set(SPPBlock))) return platform::Error("The profile block does not load.", E_FAIL);
  std::string block;
  profile->Get(&block);
  // An empty profile is not stored; the caller sees S_OK with an empty name.
  if (block.empty()) return S_OK;
  profile->Set_MemoryLimit(mciLimit_, figFileLimit_);
  // A block that is already known gives back the existing name. The new object is dropped, and
  // there is no record and no event.
  if (auto known = FindBlock(block)) {
    *SPPName = *known;
    return S_OK;
  }
  // The prefix sets these names apart from those of received profiles, which have none. The added
  // profile does not become the current one.
  const std::string name = FreeTimeName(kAddedProfilePrefix);
  ShowTip(name);
  profiles_[name] = profile;
  AppendRecord(name, *profile);
  *SPPName = name;
  Post(ID_KESTRIN_CHANGED);
  return S_OK;
}

// ======================================================================= controller events

void CKestrin::Receive_RESOURC(const std::string& PBlock) {
  // A received block that fails to load or gives an empty profile is dropped without a message,
  // since an event has no caller to tell.
  std::shared_ptr<IProviderProfile> profile;
  if (const HRESULT hr = MakeProfile(&profile); FAILED(hr)) {
    ShowCreationFailure(hr);
    return;
  }
  if (FAILED(profile->Set(PBlock))) return;
  std::string block;
  profile->Get(&block);
  if (block.empty()) return;
  profile->Set_MemoryLimit(mciLimit_, figFileLimit_);
  // A profile sent again is not stored twice: the known one is selected, and the selection posts
  // the event for clients.
  if (auto known = FindBlock(block)) {
    profiles_[*known]->Set_MemoryLimit(mciLimit_, figFileLimit_);
    SetIcon(IDI_PROFILE);
    Select_Current_Profile(*known);
    return;
  }
  const std::string name = FreeTimeName({});
  // Name and object are set before the command is posted, because OnReceivedProfile reads
  // currentName_ when it runs.
  current_ = profile;
  currentName_ = name;
  ShowTip(name);
  profiles_[name] = profile;
  AppendRecord(name, *profile);
  SetIcon(IDI_PROFILE);
  Post(ID_RECEIVED_PROFILE);
}

void CKestrin::Receive_CONINFO_DEF(uint8_t PMaxNum, uint8_t) {
  // Kept for profiles that become current later; the present one gets the limit at once, with its
  // FIG file limit left as it is.
  mciLimit_ = PMaxNum;
  if (current_) current_->Set_MemoryLimit(PMaxNum, kLimitUnchanged);
}

void CKestrin::Receive_FIGINFO_DEF(uint8_t PMaxNum, uint8_t) {
  figFileLimit_ = PMaxNum;
  if (current_) current_->Set_MemoryLimit(kLimitUnchanged, PMaxNum);
}

void CKestrin::Receive_FIGFILE(const std::string& PBlock) {
  // The block of the ensemble-global FIGs only: a FIG file whose name merely holds
  // that name is another one.
  if (FigFileNameOf(PBlock) != kEgdFigFile) return;
  // The new block replaces the whole EGD text, and the file follows at once.
  egd_ = PBlock;
  WriteEgd();
}

// ======================================================================= window commands

// The dialogs run nested loops in which calls are served (ShutDown, Exit): each command
// keeps the editor and what it shows alive for the dialog's time.

void CKestrin::OnShowUsage() {
  // The request is taken before the sheet runs: one that comes while it is open waits
  // for its own command.
  SheetRequest request = std::exchange(pending_, SheetRequest{});
  const std::shared_ptr<ICtrlGUIKestrin> editor = editor_;
  if (!request.profile || !editor) return;
  // A plain ShowProfile request may have replaced the one with usage before this command ran; the
  // five numbers are then zero.
  const auto& u = request.usage ? *request.usage : std::array<uint32_t, 5>{};
  editor->ShowSPP_Usage(request.name.value_or(std::string()), request.profile, u[0], u[1], u[2], u[3], u[4]);
}

void CKestrin::OnShowProfile() {
  SheetRequest request = std::exchange(pending_, SheetRequest{});
  const std::shared_ptr<ICtrlGUIKestrin> editor = editor_;
  if (!editor) return;
  if (request.profile) {
    // the object asked for, stored or a copy
    editor->ShowSPP(request.name.value_or(std::string()), request.profile);
  } else if (current_) {
    // "Show current profile" without a request
    const std::shared_ptr<IProviderProfile> current = current_;
    editor->ShowSPP(currentName_, current);
  }
}

void CKestrin::OnReceivedProfile() {
  // A copy, because a client called during the event may select or rename a profile and so change
  // currentName_.
  const std::string name = currentName_;
  component::Fire<_IKestrinEvents>(*this, [&](_IKestrinEvents& s) { s.ReceivedNewProfile(name); });
}

void CKestrin::OnRenameCurrent() {
  const std::shared_ptr<ICtrlGUIKestrin> editor = editor_;
  if (!current_ || !editor) return;
  // A copy is needed: Rename changes currentName_ before it uses the old name on the file.
  const std::string oldName = currentName_;
  std::string newName = oldName;
  editor->ChangeProfileName(&newName);
  // The table is checked after the dialog, because a ShutDown served meanwhile may have emptied it
  // and Rename needs the entry.
  if (newName == oldName || !profiles_.count(oldName)) return;
  // No caller waits for a result here, so the refusal is shown to the user.
  if (const std::string why = ProfileNameRefusal(newName); !why.empty()) {
    platform::MessageBox(why, "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  // Clients learn of the new name when the table already has it but before the file is rewritten.
  Rename(oldName, newName, [&] {
    component::Fire<_IKestrinEvents>(*this,
                                     [&](_IKestrinEvents& s) { s.ChangeProfileName(oldName, newName); });
  });
}

}  // namespace vyd::profiles
