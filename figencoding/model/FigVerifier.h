#pragma once
// The FIG checker of the FIG-encoding program: a FIG that comes from outside the editing
// dialogs (the exchange file, a FIG file text from the ensemble controller, the label
// lines) is decoded with the FIG codec (libbrannic.so through its adapter) and its header
// flags and the ids of its first entry are tested against the MCI lists and the profile's
// lists in the document's data lists. A finding refuses the FIG; the caller drops the item
// and appends the warning text to the document's messages. Without data lists (the FIG
// check setting off) every FIG passes.
#include <memory>
#include <string>
#include <string_view>

namespace vyd::brannic {
class CBrannicAdapter;
}

namespace vyd::figencoding {

class CDataLists;

inline constexpr const char* kVerifyNoHexText = " Warning FIG: wrong FIG data (no hex string)";
inline constexpr const char* kVerifyWrongDataText = " Warning FIG: wrong FIG data";

class CFigVerifier {
 public:
  CFigVerifier();
  ~CFigVerifier();
  CFigVerifier(const CFigVerifier&) = delete;
  CFigVerifier& operator=(const CFigVerifier&) = delete;

  // Keeps the data lists; a null argument leaves the verifier as it was and gives 1.
  int SetLists(const CDataLists* lists);
  // Forgets the data lists: every FIG passes.
  void ClearLists() { m_pLists = nullptr; }
  const CDataLists* GetLists() const { return m_pLists; }

  // True when the FIG (hex text) is refused; the warning text is emptied first and holds
  // the finding's text (empty for the findings without one).
  bool CheckFig(std::string_view hex, std::string& warning) const;

 private:
  const CDataLists* m_pLists = nullptr;
  std::unique_ptr<brannic::CBrannicAdapter> m_pCodec;
};

}  // namespace vyd::figencoding
