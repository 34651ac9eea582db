#pragma once
// The nodes that hang on the items of the editor's four trees (configeditor/Trees.h).
// They form a linked model of the configuration in work: a stream node knows its
// sub-channel node and its component nodes, a component node its stream node and its
// service-component nodes, a service-component node its component node and its service
// node. Every node answers the same questions (SubChId, STID, CompId, SCIdS, SId, stream
// kind), itself or by asking the node it is linked to:
//
//   node              SubChId   STID      CompId    SCIdS     SId       kind
//   stream            subch     own       child     child     child     own record
//   sub-channel       own       stream    stream    stream    stream    stream's record
//   component         stream    stream    own       child     child     stream's, else fallback
//   service           -         -         -         -         own       -1
//   service component component component component own      service   component's
//
// "child" is the greatest element of the node's child set, a set of node references
// ordered by address that always holds a null entry: with several children (packet-mode
// components of one stream, a component used in several services) the child with the
// greatest address answers; with none the question gives false or -1.
//
// Links go both ways: making a sub-channel node sets its stream's link, making a
// component or service-component node adds it to its parent's child set, and destroying
// them undoes that. The nodes linked to a stream node must go before it.
#include <cstdint>
#include <set>
#include <string>

#include "configeditor/TreeCtrl.h"
#include "configeditor/VYD_GUIDoc.h"

namespace vyd::configeditor {

class CSubChannelNode;
class CComponentNode;
class CServiceNode;
class CServiceComponentNode;

class CTreeNode {
 public:
  virtual ~CTreeNode();
  virtual bool SetSubChId(int id);
  virtual bool SetStId(int id);
  virtual bool SetCompId(int id);
  virtual bool SetSCIdS(int id);
  virtual bool SetSId(int id);
  virtual int GetSubChId() const;
  virtual int GetStId() const;
  virtual int GetCompId() const;
  virtual int GetSCIdS() const;
  virtual int GetSId() const;
  // The kind of the linked stream record (StreamKind), -1 without one.
  virtual int GetStreamKind() const;

  // The stream record the node belongs to: a stream node's own copy, the others their
  // stream node's; none for services and components without a stream.
  const StreamRecord* m_pStream = nullptr;
  HTREEITEM m_hItem = nullptr;
  // Set when the node is made; a text containing "Predefined" marks an id that came with
  // the configuration. The panels read and replace it.
  std::string m_Status;
};

// A set of child nodes ordered by address, always with its null entry.
template <class T>
class ChildSet {
 public:
  ChildSet() { m_Set.insert(nullptr); }
  void Add(T* node) { m_Set.insert(node); }
  void Remove(T* node) {
    if (node) m_Set.erase(node);
  }
  // The greatest element: a real child, or nullptr.
  T* Greatest() const { return *m_Set.rbegin(); }
  bool HasChild() const { return m_Set.size() > 1; }
  size_t Size() const { return m_Set.size() - 1; }
  const std::set<T*>& Entries() const { return m_Set; }

 private:
  std::set<T*> m_Set;
};

class CStreamNode : public CTreeNode {
 public:
  CStreamNode(int stid, const StreamRecord& record);
  bool SetSubChId(int id) override;
  bool SetStId(int id) override;
  bool SetCompId(int id) override;
  bool SetSCIdS(int id) override;
  bool SetSId(int id) override;
  int GetSubChId() const override;
  int GetStId() const override { return m_nStId; }
  int GetCompId() const override;
  int GetSCIdS() const override;
  int GetSId() const override;

  int m_nStId;
  StreamRecord m_Record;
  CSubChannelNode* m_pSubChannel = nullptr;
  ChildSet<CComponentNode> m_Components;
};

class CSubChannelNode : public CTreeNode {
 public:
  CSubChannelNode(int subChId, CStreamNode* stream);
  ~CSubChannelNode() override;
  bool SetSubChId(int id) override {
    m_nSubChId = id;
    return true;
  }
  bool SetStId(int id) override;
  bool SetCompId(int id) override;
  bool SetSCIdS(int id) override;
  bool SetSId(int id) override;
  int GetSubChId() const override { return m_nSubChId; }
  int GetStId() const override;
  int GetCompId() const override;
  int GetSCIdS() const override;
  int GetSId() const override;

  int m_nSubChId;
  CStreamNode* m_pStreamNode;
};

class CComponentNode : public CTreeNode {
 public:
  CComponentNode(int compId, CStreamNode* stream);
  ~CComponentNode() override;
  bool SetSubChId(int id) override;
  bool SetStId(int id) override;
  bool SetCompId(int id) override {
    m_nCompId = id;
    return true;
  }
  bool SetSCIdS(int id) override;
  bool SetSId(int id) override;
  int GetSubChId() const override;
  int GetStId() const override;
  int GetCompId() const override { return m_nCompId; }
  int GetSCIdS() const override;
  int GetSId() const override;
  int GetStreamKind() const override;

  int m_nCompId;
  // The kind a component without a stream answers (the type chosen for an external one).
  int m_nFallbackKind = -1;
  CStreamNode* m_pStreamNode;
  ChildSet<CServiceComponentNode> m_ServiceComponents;
};

class CServiceNode : public CTreeNode {
 public:
  CServiceNode(uint32_t sid, bool dataService);
  bool SetSId(int id) override {
    m_nSId = static_cast<uint32_t>(id);
    return true;
  }
  // The SId as an int: a data SId above 0x7FFFFFFF comes back negative; cast it back.
  int GetSId() const override { return static_cast<int>(m_nSId); }
  int GetStreamKind() const override { return -1; }

  uint32_t m_nSId;
  bool m_bDataService;
};

class CServiceComponentNode : public CTreeNode {
 public:
  CServiceComponentNode(int scids, CComponentNode* component, CServiceNode* service);
  ~CServiceComponentNode() override;
  bool SetSubChId(int id) override;
  bool SetStId(int id) override;
  bool SetCompId(int id) override;
  bool SetSCIdS(int id) override {
    m_nSCIdS = id;
    return true;
  }
  bool SetSId(int id) override;
  int GetSubChId() const override;
  int GetStId() const override;
  int GetCompId() const override;
  int GetSCIdS() const override { return m_nSCIdS; }
  int GetSId() const override;
  int GetStreamKind() const override;

  int m_nSCIdS;
  CComponentNode* m_pComponentNode;
  CServiceNode* m_pServiceNode;
};

}  // namespace vyd::configeditor
