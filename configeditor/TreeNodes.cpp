/*
 * Passes id questions and id changes along the links between configuration nodes until they reach
 * the node that stores the value. Constructors tie a node to its parent and copy the parent's
 * record pointer; destructors cut the tie through the parent pointer, so the parent must still
 * exist when a linked node is destroyed. Forwarded ids are not cached, so a change is seen at once
 * by the nodes that ask through the same link. The status texts differ: they are written on
 * construction, and the setters leave them as they are.
 */
#include "configeditor/TreeNodes.h"

#include "common/Format.h"

namespace vyd::configeditor {

CTreeNode::~CTreeNode() = default;
// The base refuses each change, so a node class overrides just the ids it can store or forward. A
// service node keeps these refusals for everything but its SId.
bool CTreeNode::SetSubChId(int) { return false; }
bool CTreeNode::SetStId(int) { return false; }
bool CTreeNode::SetCompId(int) { return false; }
bool CTreeNode::SetSCIdS(int) { return false; }
bool CTreeNode::SetSId(int) { return false; }
// -1 stands for "no answer" throughout the model; callers must test for it before using the result
// as an id.
int CTreeNode::GetSubChId() const { return -1; }
int CTreeNode::GetStId() const { return -1; }
int CTreeNode::GetCompId() const { return -1; }
int CTreeNode::GetSCIdS() const { return -1; }
int CTreeNode::GetSId() const { return -1; }
int CTreeNode::GetStreamKind() const { return m_pStream ? m_pStream->kind : -1; }

// --- stream

CStreamNode::CStreamNode(int stid, const StreamRecord& record) : m_nStId(stid), m_Record(record) {
  // Points into this very object, and linked nodes copy the pointer. A copied or moved stream node
  // would still refer to the record of the first one.
  m_pStream = &m_Record;
  // The STID is padded to at least three hex digits: 10 gives "00A".
  m_Status = Format("STID: %.3X Bitrate: %d kbit/s", stid, record.dataRate);
}
bool CStreamNode::SetSubChId(int id) { return m_pSubChannel ? m_pSubChannel->SetSubChId(id) : false; }
bool CStreamNode::SetStId(int id) {
  m_nStId = id;
  return true;
}
// Only one component is changed, even if the stream has several: with children at addresses 0x1000
// and 0x2000, the one at 0x2000 takes the id. The null entry sorts lowest, so a null result means
// there are no children.
bool CStreamNode::SetCompId(int id) { return m_Components.Greatest() ? m_Components.Greatest()->SetCompId(id) : false; }
// Takes two hops, from the greatest component to its greatest service component. GetSId follows
// the same path, so the SCIdS and SId read from a stream belong to the same service component.
bool CStreamNode::SetSCIdS(int id) { return m_Components.Greatest() ? m_Components.Greatest()->SetSCIdS(id) : false; }
bool CStreamNode::SetSId(int id) { return m_Components.Greatest() ? m_Components.Greatest()->SetSId(id) : false; }
int CStreamNode::GetSubChId() const { return m_pSubChannel ? m_pSubChannel->GetSubChId() : -1; }
int CStreamNode::GetCompId() const { return m_Components.Greatest() ? m_Components.Greatest()->GetCompId() : -1; }
int CStreamNode::GetSCIdS() const { return m_Components.Greatest() ? m_Components.Greatest()->GetSCIdS() : -1; }
int CStreamNode::GetSId() const { return m_Components.Greatest() ? m_Components.Greatest()->GetSId() : -1; }

// --- sub-channel

CSubChannelNode::CSubChannelNode(int subChId, CStreamNode* stream) : m_nSubChId(subChId), m_pStreamNode(stream) {
  if (stream) {
    // A stream has a single sub-channel link, so a later sub-channel node for the same stream
    // takes the place of the earlier one.
    stream->m_pSubChannel = this;
    m_pStream = stream->m_pStream;
  }
  // -1 means no id was assigned; its text lacks the word "Predefined". Otherwise the id has at
  // least two digits: 5 gives "05".
  m_Status = subChId == -1 ? std::string("undefined") : Format("Predefined: SubChId: %.2d", subChId);
}
CSubChannelNode::~CSubChannelNode() {
  // The comparison matters when another sub-channel node has taken over the link: destroying the
  // older node must not cut off the newer one.
  if (m_pStreamNode && m_pStreamNode->m_pSubChannel == this) m_pStreamNode->m_pSubChannel = nullptr;
}
bool CSubChannelNode::SetStId(int id) { return m_pStreamNode ? m_pStreamNode->SetStId(id) : false; }
bool CSubChannelNode::SetCompId(int id) { return m_pStreamNode ? m_pStreamNode->SetCompId(id) : false; }
bool CSubChannelNode::SetSCIdS(int id) { return m_pStreamNode ? m_pStreamNode->SetSCIdS(id) : false; }
bool CSubChannelNode::SetSId(int id) { return m_pStreamNode ? m_pStreamNode->SetSId(id) : false; }
int CSubChannelNode::GetStId() const { return m_pStreamNode ? m_pStreamNode->GetStId() : -1; }
int CSubChannelNode::GetCompId() const { return m_pStreamNode ? m_pStreamNode->GetCompId() : -1; }
int CSubChannelNode::GetSCIdS() const { return m_pStreamNode ? m_pStreamNode->GetSCIdS() : -1; }
int CSubChannelNode::GetSId() const { return m_pStreamNode ? m_pStreamNode->GetSId() : -1; }

// --- component

CComponentNode::CComponentNode(int compId, CStreamNode* stream) : m_nCompId(compId), m_pStreamNode(stream) {
  if (stream) {
    stream->m_Components.Add(this);
    m_pStream = stream->m_pStream;
  }
  m_Status = Format("Predefined: CmpId: %.4d", compId);
}
CComponentNode::~CComponentNode() {
  // Without this the stream's child set would keep a dangling pointer, which Greatest() could hand
  // out to the forwarding methods.
  if (m_pStreamNode) m_pStreamNode->m_Components.Remove(this);
}
bool CComponentNode::SetSubChId(int id) { return m_pStreamNode ? m_pStreamNode->SetSubChId(id) : false; }
bool CComponentNode::SetStId(int id) { return m_pStreamNode ? m_pStreamNode->SetStId(id) : false; }
bool CComponentNode::SetSCIdS(int id) {
  return m_ServiceComponents.Greatest() ? m_ServiceComponents.Greatest()->SetSCIdS(id) : false;
}
bool CComponentNode::SetSId(int id) {
  return m_ServiceComponents.Greatest() ? m_ServiceComponents.Greatest()->SetSId(id) : false;
}
int CComponentNode::GetSubChId() const { return m_pStreamNode ? m_pStreamNode->GetSubChId() : -1; }
int CComponentNode::GetStId() const { return m_pStreamNode ? m_pStreamNode->GetStId() : -1; }
int CComponentNode::GetSCIdS() const {
  return m_ServiceComponents.Greatest() ? m_ServiceComponents.Greatest()->GetSCIdS() : -1;
}
int CComponentNode::GetSId() const {
  return m_ServiceComponents.Greatest() ? m_ServiceComponents.Greatest()->GetSId() : -1;
}
// The fallback counts only while there is no record; a linked stream's kind wins over it.
int CComponentNode::GetStreamKind() const { return m_pStream ? m_pStream->kind : m_nFallbackKind; }

// --- service

CServiceNode::CServiceNode(uint32_t sid, bool dataService) : m_nSId(sid), m_bDataService(dataService) {
  // The widths follow the SId sizes, 32 bits for data services and 16 for the others. They are
  // minimum widths, so a larger value is not cut: 0xD21 gives "0D21".
  m_Status = dataService ? Format("Predefined SID: %.8X", sid) : Format("Predefined SID: %.4X", sid);
}

// --- service component

CServiceComponentNode::CServiceComponentNode(int scids, CComponentNode* component, CServiceNode* service)
    : m_nSCIdS(scids), m_pComponentNode(component), m_pServiceNode(service) {
  // Only the component records this node as a child. The service node keeps no list, so its uses
  // are found through the items of the service tree.
  if (component) {
    component->m_ServiceComponents.Add(this);
    m_pStream = component->m_pStream;
  }
  m_Status = Format("Predefined SCIdS: %d", scids);
}
CServiceComponentNode::~CServiceComponentNode() {
  if (m_pComponentNode) m_pComponentNode->m_ServiceComponents.Remove(this);
}
bool CServiceComponentNode::SetSubChId(int id) { return m_pComponentNode ? m_pComponentNode->SetSubChId(id) : false; }
bool CServiceComponentNode::SetStId(int id) { return m_pComponentNode ? m_pComponentNode->SetStId(id) : false; }
bool CServiceComponentNode::SetCompId(int id) { return m_pComponentNode ? m_pComponentNode->SetCompId(id) : false; }
// Changes the shared service node, so every service component linked to that service reports the
// new SId.
bool CServiceComponentNode::SetSId(int id) { return m_pServiceNode ? m_pServiceNode->SetSId(id) : false; }
int CServiceComponentNode::GetSubChId() const { return m_pComponentNode ? m_pComponentNode->GetSubChId() : -1; }
int CServiceComponentNode::GetStId() const { return m_pComponentNode ? m_pComponentNode->GetStId() : -1; }
int CServiceComponentNode::GetCompId() const { return m_pComponentNode ? m_pComponentNode->GetCompId() : -1; }
int CServiceComponentNode::GetSId() const { return m_pServiceNode ? m_pServiceNode->GetSId() : -1; }
// Asks the component instead of using the copied record pointer, so that the fallback kind of a
// component without a stream is answered here too.
int CServiceComponentNode::GetStreamKind() const {
  return m_pComponentNode ? m_pComponentNode->GetStreamKind() : -1;
}

}  // namespace vyd::configeditor
