#pragma once
// The four trees of the editor's work view over the window-less tree control
// (configeditor/TreeCtrl.h): Streams, Channels, Components and Services, with their
// common base CColorTreeCtrl. Every item carries a node (configeditor/TreeNodes.h) that
// the item owns: deleting the item deletes the node.
//
// CColorTreeCtrl keeps an attribute entry (text colour, font face) per item; only items
// with an entry are drawn with their own colour. Colours are COLORREF values (0x00BBGGRR):
// blue 0xFF0000 marks what the fill renumbered, red 0x0000FF a component or service
// that nothing uses.
//
// Selection rules: in the Streams and Channels trees the caret item is bold; in the
// Components tree the components of the selected one's stream are bold and components
// no service uses are red; in the Services tree the uses of the selected component in all
// services are bold and services without components are red.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include "configeditor/TreeCtrl.h"
#include "configeditor/TreeNodes.h"

namespace vyd::configeditor {

using COLORREF = uint32_t;
inline constexpr COLORREF kDefaultColor = 0xFFFFFFFF;  // -1: the control's own colour
inline constexpr COLORREF kBlue = 0xFF0000;
inline constexpr COLORREF kRed = 0x0000FF;
inline constexpr COLORREF kBlack = 0x000000;

// The tree texts (string resources 154 to 163).
inline constexpr const char* kNoScLabel = "no SC Label";
inline constexpr const char* kNoServiceLabel = "no Service Label";
inline constexpr const char* kAudioChannel = "Audio Channel";
inline constexpr const char* kDataChannel = "Data Channel";
inline constexpr const char* kPacketModeChannel = "PacketMode Channel";
inline constexpr const char* kAudioComponent = "Audio Component";
inline constexpr const char* kStreamModeComponent = "Stream Mode Component";
inline constexpr const char* kPacketModeComponent = "Packet Mode Component";
inline constexpr const char* kFidcComponent = "FIDC Component";
inline constexpr const char* kExternalComponent = "External Component";

struct TreeItemAttribute {
  COLORREF color = kDefaultColor;
  std::string face;  // empty: the control's font
};

class CColorTreeCtrl : public CTreeCtrl {
 public:
  ~CColorTreeCtrl() override;
  // Creates or updates the item's entry with the colour (a new entry has no face).
  void SetItemColor(HTREEITEM item, COLORREF color);
  // The item's colour, kDefaultColor without an entry.
  COLORREF GetItemColor(HTREEITEM item) const;
  bool HasAttribute(HTREEITEM item) const { return m_Attributes.count(item) != 0; }
  size_t AttributeCount() const { return m_Attributes.size(); }
  bool IsItemBold(HTREEITEM item) const { return GetItemState(item, TVIS_BOLD) != 0; }
  void SetItemBold(HTREEITEM item, bool bold) { SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD); }
  CTreeNode* GetSelectedNode() const { return GetItemData(GetSelectedItem()); }

 protected:
  // A node made for a kind that has no image gets no item; it stays linked and is kept
  // here until the tree goes.
  void KeepUnplaced(std::unique_ptr<CTreeNode> node) { m_Unplaced.push_back(std::move(node)); }
  // Deletes every item and the kept nodes (the derived trees' destructors).
  void Clear();

  void OnDeleteItem(HTREEITEM item) override;
  void OnItemExpanded(HTREEITEM item, bool expanded) override;

 private:
  std::map<HTREEITEM, TreeItemAttribute> m_Attributes;
  std::vector<std::unique_ptr<CTreeNode>> m_Unplaced;
};

class CStreamTree : public CColorTreeCtrl {
 public:
  ~CStreamTree() override;
  // A stream node and a root item at the end (text: the name, else the record's name;
  // image the kind, 7 for kinds 7 and 8; no item for another kind); the new item
  // becomes the caret item.
  CStreamNode* InsertStream(int stid, const StreamRecord& record, std::string_view name = {});
  CStreamNode* FindStream(int stid) const;
  CTreeNode* SelectForSubChannel(const CTreeNode* node);
  CTreeNode* SelectForServiceComponent(const CTreeNode* node);

 protected:
  void OnDeleteItem(HTREEITEM item) override;
  void OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) override;
};

class CChannelTree : public CColorTreeCtrl {
 public:
  ~CChannelTree() override;
  bool InsertSubChannel(int subChId, CStreamNode* stream, const char* name = nullptr, bool highlight = false);
  CTreeNode* SelectForStream(const CTreeNode* node);
  CTreeNode* SelectForComponent(const CTreeNode* node);
  CTreeNode* SelectForServiceComponent(const CTreeNode* node);

 protected:
  void OnDeleteItem(HTREEITEM item) override;
  void OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) override;

 private:
  CTreeNode* SelectStreamChannel(const CStreamNode* stream);
};

class CComponentTree : public CColorTreeCtrl {
 public:
  ~CComponentTree() override;
  CComponentNode* InsertComponent(int compId, CStreamNode* stream, const char* name = nullptr, bool highlight = false);
  CComponentNode* FindComponent(int compId) const;
  CTreeNode* SelectForSubChannel(const CTreeNode* node);
  CTreeNode* SelectForStream(const CTreeNode* node);
  CTreeNode* SelectForServiceComponent(const CTreeNode* node);

 protected:
  void OnDeleteItem(HTREEITEM item) override;
  void OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) override;

 private:
  void Recolor(HTREEITEM item);
};

class CServiceTree : public CColorTreeCtrl {
 public:
  ~CServiceTree() override;
  CServiceNode* InsertService(uint32_t sid, bool dataService, std::string_view name, bool highlight = false);
  CServiceComponentNode* InsertServiceComponent(uint32_t sid, int scids, CComponentNode* component,
                                                std::string_view name);
  bool SortServiceComponents(HTREEITEM serviceItem);
  HTREEITEM FindServiceItem(uint32_t sid) const;
  CServiceNode* GetSelectedService() const { return GetServiceAt(GetSelectedItem()); }
  CServiceComponentNode* GetSelectedServiceComponent() const { return GetServiceComponentAt(GetSelectedItem()); }
  CServiceNode* GetServiceAt(HTREEITEM item) const;
  CServiceComponentNode* GetServiceComponentAt(HTREEITEM item) const;
  CServiceComponentNode* SelectBySIdAndSCIdS(int sid, int scids);
  CServiceComponentNode* SelectBySIdAndSCIdS(const CTreeNode* node);

 protected:
  void OnDeleteItem(HTREEITEM item) override;
  void OnSelChanging(HTREEITEM oldItem, HTREEITEM newItem) override;

 private:
  void Recolor(HTREEITEM serviceItem);
};

}  // namespace vyd::configeditor
