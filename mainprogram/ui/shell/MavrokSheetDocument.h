#pragma once
// The configuration document as the program's sheets see it, and the program's settings
// sheet as the document runs it.
//
//   CMavrokSheetDocument sheets(doc, mainWidget);
//
// plugs the real settings sheet (CPSConfiguration) into the document for "Multiplexer
// Configuration" (32827) and "First Multiplexer Configuration" (33140), and unplugs it
// again when it goes (it must go before the document). It is also the document the
// settings sheet's pages (IConfigSheetDocument) and the stream sheet (IStreamSheetDocument,
// for CProgramViewSheets) read through.
//
// The sheet's pages send their device commands through the document's device link. The
// shared settings page is the one of libvydinitiation.so (GetVYDIniPage) unless
// makeSharedPage gives another (none: the sheet runs without it).
#include <functional>
#include <memory>

#include "mainprogram/config/ConfigSheet.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/ui/sheets/ConfigPages.h"
#include "mainprogram/ui/sheets/StreamSheet.h"

class QWidget;

namespace vyd::platform {
class PropertyPage;
}

namespace vyd::mainprogram {

class CPSConfiguration;

class CMavrokSheetDocument final : public IConfigSheetDocument,
                                   public IStreamSheetDocument,
                                   public IMultiplexerConfigSheets {
 public:
  explicit CMavrokSheetDocument(CMavrokDoc& doc, QWidget* parent = nullptr);
  ~CMavrokSheetDocument() override;
  CMavrokSheetDocument(const CMavrokSheetDocument&) = delete;
  CMavrokSheetDocument& operator=(const CMavrokSheetDocument&) = delete;

  // IConfigSheetDocument
  bool HasLsdHsdInputOption() override;
  bool ReadFigFile(const std::string& path, CFIGFileData& record) override;
  // IStreamSheetDocument
  bool IsHsdInput() override;
  bool IsLsdInput() override;
  bool IsOffline() override;
  int GetHsdDataRate() override;
  uint32_t GetFreeStreamId(uint32_t start, uint32_t end) override;
  std::optional<int> RequestMaxRate(uint32_t streamId, const CConfiguration& configuration) override;
  // IMultiplexerConfigSheets
  std::unique_ptr<IMultiplexerConfigSheet> CreateConfigSheet(bool wizard, const ConfigSheetValues& values) override;

  // The shared settings page of the sheet (the caller's to delete; GetVYDIniPage unless given).
  std::function<platform::PropertyPage*()> makeSharedPage;
  // Called with the sheet once it shows, inside its modal loop (tests drive it from here).
  std::function<void(CPSConfiguration&)> onSheetShown;

  // The values into the sheet's pages, and back.
  static void FillSheet(CPSConfiguration& sheet, const ConfigSheetValues& values);
  static ConfigSheetValues ReadSheet(const CPSConfiguration& sheet, const ConfigSheetValues& before);

 private:
  CMavrokDoc& m_doc;
  QWidget* m_parent;
};

}  // namespace vyd::mainprogram
