// The editor-view tool on the example files beside it: the configuration shown in the two
// views and drawn into a picture, then exported unchanged with labels for every service.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vyd::configeditor {
namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun RunEditorView(const std::string& args) {
  const char* bin = std::getenv("VYD_BIN_DIR");
  const std::string command = "'" + std::string(bin ? bin : ".") + "/editor-view' " + args + " 2>/dev/null";
  ToolRun r;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

std::string Example(const char* extension) {
  return std::string("'" EDITOR_VIEW_EXAMPLES "/example.") + extension + "'";
}

TEST(EditorViewTool, ShowsAndExportsTheExampleConfiguration) {
  const char* build = std::getenv("VYD_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  for (bool show : {false, true}) {
    SCOPED_TRACE(show);
    const std::string picture =
        (std::filesystem::path(build) / (show ? "configeditor_editor_view_show.png" : "configeditor_editor_view.png"))
            .string();
    std::filesystem::remove(picture);
    const ToolRun r = RunEditorView(Example("confdef") + " " + Example("streams") + " " + Example("labels") + " " +
                                Example("spp") + (show ? " --show" : "") + " --picture '" + picture + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(picture));
    EXPECT_NE(r.out.find("SERVICE DEF D101 0 0 1 0 5;"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0000D101 524144494F204F4E4520202020202020 F800 S P RADIO ONE"), std::string::npos);
    // The data service had no label record: the fill made an empty one of its type.
    EXPECT_NE(r.out.find("E0D00001 20202020202020202020202020202020 0000 S D"), std::string::npos);
  }
}

TEST(EditorViewTool, RefusesMissingFiles) {
  EXPECT_EQ(RunEditorView("").status, 2);
  EXPECT_EQ(RunEditorView("/nonexistent a b c").status, 1);
}

}  // namespace
}  // namespace vyd::configeditor
