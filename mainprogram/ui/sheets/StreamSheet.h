#pragma once
// The stream definition sheet (CPSStreamCfg): a new stream of the work configuration is
// defined as a wizard, an existing one changed as a normal sheet opened at a page. It
// starts with the type page (CPPStreamTyp, 132 "Type") and the name page (CPPStreamName,
// 133 "Name") and inserts the others as the answers require: the audio encoder
// (CPPStreamMPEGCodec, 159), the coding mode (CPPStreamCMode, 135), the rate
// (CPPStreamRate, 134), and for a stream that comes in on the STI input the external
// input type (CPPStreamExtInput, 9139), the incoming stream id (CPPStreamExtId, 9140) and
// the transmitting capacities (CPPStreamExtBps, 9141). At the end GetStreamData fills a
// stream record from the pages.
//
// Rates are chosen in kbit/s and kept as bytes per 24 ms frame (kbit/s x 3). The rate
// page asks the document for the maximum rate granted (a bounded wait: without an answer
// the encoder's reserved slots x 64 are the maximum). Once the rate page is switched to
// free input it stays so for the life of the sheet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mainprogram/config/CodecData.h"
#include "mainprogram/config/Configuration.h"
#include "mainprogram/config/StreamData.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::mainprogram {

class CPSStreamCfg;

// What the stream pages ask of the configuration document.
class IStreamSheetDocument {
 public:
  virtual ~IStreamSheetDocument() = default;
  virtual bool IsHsdInput() = 0;
  virtual bool IsLsdInput() = 0;
  virtual bool IsOffline() = 0;
  // The HSD data-rate choice, 0 to 6 in 64 kbit/s units.
  virtual int GetHsdDataRate() = 0;
  // The first id of start..end that no stream of the shown configuration uses.
  virtual uint32_t GetFreeStreamId(uint32_t start, uint32_t end) = 0;
  // GETMAXRATE with the configuration: the maximum in kbit/s; nothing when no answer came
  // within the bounded wait.
  virtual std::optional<int> RequestMaxRate(uint32_t streamId, const CConfiguration& configuration) = 0;
};

// A page of the sheet: it finds the sheet through its parent.
class CStreamPage : public platform::PropertyPage {
 public:
  using PropertyPage::PropertyPage;
  CPSStreamCfg* StreamSheet() const;

 protected:
  void SetButtons(uint32_t flags);
};

enum StreamTypeChoice : int { kTypeAudio = 0, kTypeExternal = 1, kTypeFig = 2, kTypePacket = 3, kTypeCustom = 4 };

class CPPStreamTyp : public CStreamPage {
 public:
  CPPStreamTyp();
  uint16_t GetStreamType() const;
  void SetStreamType(int kind, uint16_t extension);
  void SetEditFlag(bool edit) { m_bEdit = edit; }
  bool GetEditFlag() const { return m_bEdit; }
  void SetVirtual(bool on) { m_bVirtual = on ? 1 : 0; }
  bool IsVirtual() const { return m_bVirtual != 0; }
  void SetExternal(bool on) { m_bExternal = on; }
  bool IsExternal() const { return m_bExternal; }

  int m_bVirtual = 0;
  bool m_bExternal = false;
  int m_nType = kTypeAudio;
  std::string m_strCustom;
  std::string m_strInfo;
  uint16_t m_nTypeExt = 0;
  uint16_t m_nStiType = 0;
  bool m_bEdit = false;

  bool OnSetActive() override;
  int OnWizardNext() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  void OnTypeClicked();
  void RebuildPages();
};

class CPPStreamName : public CStreamPage {
 public:
  CPPStreamName();
  std::string m_strName = "->Name<-";
  const CStreamList* m_pStreams = nullptr;
  uint32_t m_nStreamId = 0;

  bool OnSetActive() override;
  bool OnWizardFinish() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

class CPPStreamMPEGCodec : public CStreamPage {
 public:
  CPPStreamMPEGCodec();
  void SetCodecTable(CCodecTable* table, int count) {
    m_pCodecs = table;
    m_nCodecs = count;
  }
  int m_nSlot = -1;  // the chosen encoder slot (its number), -1 none
  bool m_bDabPlus = false;
  bool m_bLeaving = false;
  int m_nIndex = -1;

  // The codec record of the chosen slot, or nullptr.
  const CCodecData* ChosenCodec() const;
  // The choice of a slot by its number (a new selection in the list).
  void ChooseSlot(int slot);

  bool OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;
  bool OnWizardFinish() override;
  bool OnApply() override;
  void OnReset() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void ReadSlot();
  void OnSelChange();

  CCodecTable* m_pCodecs = nullptr;
  int m_nCodecs = 0;
  int m_nTakenSlot = -1;
  bool m_bTakenAssigned = false;
};

class CPPStreamCMode : public CStreamPage {
 public:
  CPPStreamCMode();
  int m_nMode = 3;
  int m_nSampling = 0;
  bool m_bLeaving = false;

  bool OnSetActive() override;
  bool OnKillActive() override;
  int OnWizardBack() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  void FillLists();
  void OnModeChange();
};

class CPPStreamRate : public CStreamPage {
 public:
  CPPStreamRate();
  void SetRate(uint32_t bytesPerFrame);
  uint32_t GetRateBytes() const;
  void SetFreeInput() { m_bFreeInput = true; }
  bool IsFreeInput() const { return m_bFreeInput; }
  void SetReservedSlots(int reserved, int half) {
    m_nSlots = reserved;
    m_nHalf = half;
  }
  // Rebuilds the list from the sheet's pages (activation).
  void Rebuild();

  CConfiguration m_config;
  unsigned m_nFreeRate = 0;
  int m_nMaxRate = 0;
  int m_nRate = 0;
  bool m_bFreeInput = false;
  int m_nSlots = 0;
  int m_nHalf = 0;
  int m_nDefaultRate = 0;

  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  bool IsStiInputAudio() const;
  void FillRates();
  void ShowFreeInput();
};

enum ExternalChoice : int { kExtPacket = 0, kExtFig = 1, kExtAudio = 2, kExtCustom = 3 };

class CPPStreamExtInput : public CStreamPage {
 public:
  CPPStreamExtInput();
  uint8_t m_nTid = 0;
  uint8_t m_nTidExt = 0;
  int m_nFigKind = 0;
  int m_nChoice = kExtPacket;

  bool OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;
  bool OnWizardFinish() override;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  void Enable();
  bool ReadAndRebuild();
};

class CPPStreamExtId : public CStreamPage {
 public:
  CPPStreamExtId();
  uint32_t m_nId = 0xFFFF;
  int m_nChoice = -1;

  bool OnSetActive() override;
  int OnWizardNext() override;
  int OnWizardBack() override;
  bool OnWizardFinish() override;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  void Enable();
  bool Read();
};

class CPPStreamExtBps : public CStreamPage {
 public:
  CPPStreamExtBps();
  unsigned m_nAverage = 0;
  unsigned m_nMaximum = 0;

  bool OnSetActive() override;
  bool OnWizardFinish() override;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

class CPSStreamCfg : public platform::PropertySheet {
 public:
  CPSStreamCfg(int captionId, QWidget* parent = nullptr, int firstPage = 0);
  CPSStreamCfg(const std::string& caption, QWidget* parent = nullptr, int firstPage = 0);
  ~CPSStreamCfg() override;

  void SetDocument(IStreamSheetDocument* document) { m_pDocument = document; }
  IStreamSheetDocument* Document() const { return m_pDocument; }
  // FALSE without a document; otherwise fills the record from the pages.
  bool GetStreamData(CStreamData& stream);
  // The record the pages describe so far (the rate page tries it with the document).
  CStreamData PagesRecord() const;

  // Removes every page after the first n.
  void KeepFirstPages(int n);
  bool HasPage(const platform::PropertyPage* page) const { return GetPageIndex(page) >= 0; }

  IStreamSheetDocument* m_pDocument = nullptr;
  CPPStreamTyp m_type;
  CPPStreamName m_name;
  CPPStreamRate m_rate;
  CPPStreamCMode m_mode;
  CPPStreamMPEGCodec m_codec;
  CPPStreamExtInput m_extInput;
  CPPStreamExtId m_extId;
  CPPStreamExtBps m_extBps;
};

}  // namespace vyd::mainprogram
