/*
 * Stands between the document and the user interface in both directions: it reads and changes
 * document data for the editor, and carries the document's requests to the view and the frame. The
 * view and frame are looked up through g_pView and g_pMainFrame on every call, so the document can
 * work while either is absent; requests then do nothing and queries return false or empty.
 */
#include "figencoding/ui/NeloDocBinding.h"

#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/NeloPeers.h"
#include "figencoding/ui/MainFrame.h"
#include "figencoding/ui/NeloView.h"

namespace vyd::figencoding {

// the editor's mode numbers are the document's
static_assert(kWorkModeCoding == WORK_MODE_CODING && kWorkModeShow == WORK_MODE_SHOW &&
              kWorkModeServer == WORK_MODE_SERVER);
// A difference between the two sets of numbers stops the build. The frame tests modes by the first
// set, while GetProfileName below uses the second.
static_assert(kProviderModeSp == PROVIDER_MODE_SP && kProviderModeEp == PROVIDER_MODE_EP);

// The document keeps this pointer in both roles and is called again by the destructor, so it has
// to outlive the binding.
CNeloDocBinding::CNeloDocBinding(CNeloDoc& document) : m_doc(document) {
  m_doc.SetWindows(this);
  m_doc.SetFrame(this);
}

// Both pointers are cleared without checking whose they are, so a document should have one binding
// at a time.
CNeloDocBinding::~CNeloDocBinding() {
  m_doc.SetWindows(nullptr);
  m_doc.SetFrame(nullptr);
}

void CNeloDocBinding::AddRegionLabelFromFig(std::string_view figText) {
  m_doc.m_DataLists.RegionLabels().AddFromFig(figText);
}

// In EP mode the name comes from the SPP file instead of the profile.
std::string CNeloDocBinding::GetProfileName() const {
  return m_doc.m_nProviderMode == PROVIDER_MODE_EP ? m_doc.m_strSppFile : m_doc.m_strProfileName;
}

uint32_t CNeloDocBinding::GetExemptMask(int figType) const {
  if (figType == 0) return m_doc.m_nFig0ExemptMask;
  if (figType == 1) return m_doc.m_nFig1ExemptMask;
  return 0;
}

// The used bits of type 0 are kept in m_dwForceOeMask, those of type 1 in m_nFig1ExemptUsed. Other
// types read as 0.
uint32_t CNeloDocBinding::GetExemptUsed(int figType) const {
  if (figType == 0) return m_doc.m_dwForceOeMask;
  if (figType == 1) return m_doc.m_nFig1ExemptUsed;
  return 0;
}

// Bits outside 0 to 31 are ignored, as shifting a 32-bit value that far is undefined. Bit 3 sets
// 0x8; bits already set stay set, and other FIG types change nothing.
void CNeloDocBinding::MarkExemptUsed(int figType, int bit) {
  if (bit < 0 || bit > 31) return;
  if (figType == 0) m_doc.m_dwForceOeMask |= 1u << bit;
  if (figType == 1) m_doc.m_nFig1ExemptUsed |= 1u << bit;
}

void CNeloDocBinding::CheckFig(std::string_view hex) {
  std::string warning;
  if (m_doc.m_FigVerifier.CheckFig(hex, warning) && !warning.empty()) m_doc.AddMessage(warning);
}

bool CNeloDocBinding::IsFigBrowserOpen() const { return g_pView && g_pView->IsFigBrowserOpen(); }

void CNeloDocBinding::RefreshBrowserServices(std::string_view sidText, int keyKind) {
  if (g_pView) g_pView->RefreshBrowserServices(sidText, keyKind);
}

void CNeloDocBinding::ResetBrowserServiceSelection() {
  if (g_pView) g_pView->ResetBrowserServiceSelection();
}

void CNeloDocBinding::CancelDialog() {
  if (g_pView) g_pView->CancelDialog();
}

namespace {
// The index of the group of that name in the library; -1 when it has none.
int GroupIndex(const CFigLibrary* library, std::string_view name) {
  int index = 0;
  // Index and group advance together, so the third group gives 2. The name has to match exactly,
  // and the first match wins. A null library skips the loop and gives -1.
  for (const CFigGroup* g = library ? library->GetFirstGroup() : nullptr; g; g = g->GetNext(), ++index)
    if (name == g->GetName()) return index;
  return -1;
}
}  // namespace

// The imported FIGs are shown first and the category is chosen afterwards. If the library has no
// such group, the browser is left as ShowImportedFigs set it.
void CNeloDocBinding::ShowImportedLabels() {
  if (!g_pView) return;
  g_pView->ShowImportedFigs();
  // the Service Info library's labels
  const int labels = GroupIndex(m_doc.GetServiceLibrary(), "Labels");
  if (labels >= 0) g_pView->BrowserSelectCategory(labels);
}

void CNeloDocBinding::ShowImportedRegions() {
  if (!g_pView) return;
  g_pView->ShowImportedFigs();
  // FIG 0/11 in the group of the region definitions
  const int regions = GroupIndex(m_doc.GetEnsembleLibrary(), "Region Definition/ LSA");
  if (regions >= 0) g_pView->BrowserShowFig(11, regions);
}

bool CNeloDocBinding::HasMainWindow() const { return g_pMainFrame != nullptr; }

void CNeloDocBinding::HideFrame() {
  if (g_pMainFrame) g_pMainFrame->HideFrame();
}

void CNeloDocBinding::CloseAllDialogs() {
  if (g_pView) g_pView->CloseAllDialogs();
}

// False without a frame, and also when the frame has no link.
bool CNeloDocBinding::SendMailslotText(const std::string& text) {
  return g_pMainFrame && g_pMainFrame->SendMailslotText(text);
}

bool CNeloDocBinding::FindWindow(std::string_view title) const { return FindPeerWindow(title); }

void CNeloDocBinding::SendCommand(std::string_view title, int id) { SendPeerCommand(title, id); }

// Returns a copy of the text gathered by CMainFrame::OnMsgEcSecondary, which stays available until
// the next reception clears it.
std::string CNeloDocBinding::ReceivedText() const { return g_pMainFrame ? g_pMainFrame->m_strReceived : std::string(); }

}  // namespace vyd::figencoding
