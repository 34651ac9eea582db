#pragma once
// What the editor's views, panels and pages need of the application object (VYD_GUI):
// the mode of the configuration in work, the capacity-error reply to the control-file
// core, and the service provider's own SPId. The program puts its application in place
// with SetEditorApp; tools and tests put a stand-in there.
#include <cstdint>
#include <string>
#include <string_view>

namespace vyd::configeditor {

// The modes (string resources 132, 133 and 140).
inline constexpr const char* kModeDefine = "DEFINE";
inline constexpr const char* kModeModify = "MODIFY";
inline constexpr const char* kModeShow = "SHOW";

class IEditorApp {
 public:
  virtual ~IEditorApp() = default;
  // "DEFINE", "MODIFY", "SHOW", or empty before the first request.
  virtual std::string GetMode() const = 0;
  // The sub-channels need more capacity units than the profile offers.
  virtual void SendErrorToCore(std::string_view configurationName) = 0;
  // The core's SP_ID.
  virtual uint16_t GetOwnSPId() const = 0;
};

// The application in place, nullptr when none is.
IEditorApp* EditorApp();
void SetEditorApp(IEditorApp* app);
// The own SPId, 0 without an application.
uint16_t OwnSPId();

}  // namespace vyd::configeditor
