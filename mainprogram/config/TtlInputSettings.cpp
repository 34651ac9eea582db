/*
 * Stores what the two edges of one TTL input start and answers queries about it. Load and Save
 * pass each half to CTtlEdgeAction under a section name built from the input number, so the number
 * must be set before either runs. An action code of kNone counts as no action in both queries.
 */
#include "mainprogram/config/TtlInputSettings.h"

#include "common/Format.h"

namespace vyd::mainprogram {

void CTtlEdgeAction::Load(IProgramProfile& profile, const std::string& section) {
  // The defaults make an entry that is not there load as no action.
  m_nAction = profile.GetProfileInt(section, "TIA", kNone);
  m_strParameter = profile.GetProfileString(section, "Parameter", "");
}

void CTtlEdgeAction::Save(IProgramProfile& profile, const std::string& section) const {
  profile.WriteProfileInt(section, "TIA", m_nAction);
  profile.WriteProfileString(section, "Parameter", m_strParameter);
}

std::string CTtlEdgeAction::MakeReconfigurationParameter(const std::string& profile, const std::string& configuration,
                                                          const std::vector<std::string>& figFiles) {
  // Profile P, configuration C and files a and b give P|C a b with a closing blank.
  std::string text = vyd::Format("%s|%s ", profile.c_str(), configuration.c_str());
  for (const std::string& name : figFiles) text += name + " ";
  return text;
}

const char* CTtlEdgeAction::ActionText(int action) { return action == kReconfiguration ? "Reconfiguration" : "-"; }

bool CTtlInputSettings::HasAction() const {
  return m_rising.m_nAction != CTtlEdgeAction::kNone || m_falling.m_nAction != CTtlEdgeAction::kNone;
}

const CTtlEdgeAction* CTtlInputSettings::GetEdgeAction(int input, bool rising) const {
  // Null stands for a foreign number as well as for kNone; otherwise the pointer leads into this
  // object and lives no longer than it.
  if (input != m_nInput) return nullptr;
  const CTtlEdgeAction& action = rising ? m_rising : m_falling;
  return action.m_nAction != CTtlEdgeAction::kNone ? &action : nullptr;
}

std::string CTtlInputSettings::RisingSection() const { return vyd::Format("TtlInput\\%dP", static_cast<int>(m_nInput)); }
std::string CTtlInputSettings::FallingSection() const { return vyd::Format("TtlInput\\%dN", static_cast<int>(m_nInput)); }

void CTtlInputSettings::Load(IProgramProfile& profile) {
  m_rising.Load(profile, RisingSection());
  m_falling.Load(profile, FallingSection());
}

void CTtlInputSettings::Save(IProgramProfile& profile) const {
  m_rising.Save(profile, RisingSection());
  m_falling.Save(profile, FallingSection());
}

}  // namespace vyd::mainprogram
