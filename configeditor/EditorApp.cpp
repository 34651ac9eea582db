/*
 * Holds the process's one application pointer, which is null until set and never deleted here.
 */
#include "configeditor/EditorApp.h"

namespace vyd::configeditor {

namespace {
IEditorApp* g_pApp = nullptr;
}

IEditorApp* EditorApp() { return g_pApp; }
void SetEditorApp(IEditorApp* app) { g_pApp = app; }
uint16_t OwnSPId() { return g_pApp ? g_pApp->GetOwnSPId() : 0; }

}  // namespace vyd::configeditor
