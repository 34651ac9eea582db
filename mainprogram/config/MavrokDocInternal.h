#pragma once
// What the document's channel, file and FIG-encoding parts share inside the library: the
// lock guards, the texts of their messages and the program paths of the companion
// programs.
#include <mutex>
#include <string>
#include <string_view>

namespace vyd::mainprogram::docinternal {

using DocGuard = std::lock_guard<std::recursive_mutex>;

// String table texts of these parts.
// The window of the ensemble-provider simulator ("Tovaly.exe").
inline constexpr const char* kSimulatorWindowTitle = "RO Rovedoriz";
inline constexpr const char* kMsgErrorReceived = "Error message \"%1\" received.";  // 32817
inline constexpr const char* kMsgCancelReconfig =
    "There is already a reconfiguration in progress. Cancel this reconfiguration ?";  // 6001
inline constexpr const char* kMsgTooLateToCancel = "It was to late to cancel the reconfiguration !";  // 6002
inline constexpr const char* kMsgConfigNotStored = "The requested configuration %1 is not stored on the ZUDE.";  // 6003
inline constexpr const char* kMsgKeepOldProfile =
    "It is not possible to convert the config into the new profile.\nDo you want to keep the old profile ?";  // 6004
inline constexpr const char* kMsgNoCapacity = "There are not enough capacity units availlable.";  // 6005
inline constexpr const char* kMsgStreamIdUsed = "A stream id is already used.";  // 6006
inline constexpr const char* kMsgBadProtection =
    "The combination of the protection level and the data rate is not allowed. Select a different data rate or "
    "change the protection level in the Vydora!";  // 6000
inline constexpr const char* kMsgUnspecifiedMci = "Unspecified error in MCI configuration";  // 6007
inline constexpr const char* kMsgProfileReceived = "Service Provider Profile received from EP";  // 32853
inline constexpr const char* kMsgConfigErrorTodo =
    "der Befehl CONFIGERROR ist noch nicht vollst\xe4ndig implementiert!!!!";
inline constexpr const char* kMsgEnterConfigName = "You have to enter a configname first!";  // 32818
inline constexpr const char* kMsgCloseNeloFirst = "You have to close the Nelo first !";
inline constexpr const char* kMsgRequestingReconfig = "Requesting%1reconfiguration at %2";  // 32831
inline constexpr const char* kMsgReqCancel = "Req. to cancel the next configuration.";  // 32844
inline constexpr const char* kMsgWaitMci =
    "Waiting for the requested MCI configuration from the Ensemble Provider.\nIt takes about %d %s.";  // 32841
inline constexpr const char* kMsgWaitFigFiles = "Waiting for requested FIG Files.\rIt takes up to %d %s.\rPlease wait.";  // 32854
inline constexpr const char* kMsgSendingToNelo = "Sending Data to Nelo\r\rPlease Wait";  // 1254
inline constexpr const char* kMsgNoMciList = "No list with MCI Configs arrived from ZUDE";
inline constexpr const char* kMsgNoFigList = "No list of the Fig Files arrived from the ZUDE!";
// Configuration files.
inline constexpr const char* kMsgSaveUnderNextName =
    "You want to save this configuration under the name \nof the next config. This may cause some "
    "unsynchrone\nbehaviour at startup when the current config is requested \nby the Mavrok.\nSave the config with "
    "this name ?";  // 7025
inline constexpr const char* kMsgWrongFolder =
    "You selected a wrong folder.\n\nShould the configuration saved in the correct folder?";  // 7012
inline constexpr const char* kMsgNameTooLong =
    "The name for the configuration ist to long.\n\nIt is limited to a maximum of %d characters !";  // 7034
inline constexpr const char* kMsgNoCurrentName =
    "It is not allowed to save a configuration with the name CURRENT !\nPlease choose a different name.";  // 7035
inline constexpr const char* kMsgCannotLoad = "File %s cannot be loaded!";  // 32779
inline constexpr const char* kMsgCannotSave =
    "It was not possible to create the file for saving the configuration!";  // 32782
inline constexpr const char* kMsgSaveBeforeLoad =
    "Do you want to save the configuration %1, before loading a new one ?";  // 32816
// The FIG-encoding program and the FIG file commands.
inline constexpr const char* kMsgFigFileOnZudeGenerate =
    "The Fig File that will be updated by the Nelo is already stored on the ZUDE.\nUntil the Fig File is stored on "
    "the ZUDE you will get problems when you try a reconfiguration with this Fig File.";  // 7017
inline constexpr const char* kMsgFigFileOnZudeEdit =
    "The Fig File you want to change is stored on the ZUDE and therefore you are not allowed to change the Fig "
    "File.";  // 7016
inline constexpr const char* kMsgNoFigToCurrent = "You can't add a FIG File to the Current or Next Config.";  // 7033
inline constexpr const char* kMsgFigFileExists = "The FIG File exists already !\nPlease enter a different name.";  // 7013
inline constexpr const char* kMsgNoFicCapacity = "There is not enough FIC capacity !\nFIG File was not activated !";  // 7014
inline constexpr const char* kMsgNoStoreWhileRekeyed =
    "It is not allowed to store a FIG File from the Current Config on the ZUDE while a reconfiguration is in "
    "progress for a configuration with the same name.";  // 7018

// The program of a path setting ("VYD_Gui.EXE", "NELO.EXE", "Tovaly.exe"): an absolute
// path that exists is taken as it is; otherwise the station's program of that name
// (lower case, without ".exe") in the installation's bin folder.
std::string ResolveProgram(const std::string& setting);
// The folder part of a path (before its last '\' or '/'); empty when it has none.
std::string FolderOf(const std::string& path);
// Windows-style paths of the original layout become paths of this system.
std::string LocalPath(const std::string& path);

}  // namespace vyd::mainprogram::docinternal
