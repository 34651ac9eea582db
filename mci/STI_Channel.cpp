#include "mci/STI_Channel.h"

namespace vyd::mci {

namespace {

// EN 300 401, the UEP sub-channel sizes for audio: size in CUs, protection level, bit
// rate. Inside a bit rate the rows run from the weakest to the strongest protection.
constexpr std::array<UEPEntry, 64> kUEP = {{
    {16, 5, 32},   {21, 4, 32},   {24, 3, 32},   {29, 2, 32},   {35, 1, 32},
    {24, 5, 48},   {29, 4, 48},   {35, 3, 48},   {42, 2, 48},   {52, 1, 48},
    {29, 5, 56},   {35, 4, 56},   {42, 3, 56},   {52, 2, 56},
    {32, 5, 64},   {42, 4, 64},   {48, 3, 64},   {58, 2, 64},   {70, 1, 64},
    {40, 5, 80},   {52, 4, 80},   {58, 3, 80},   {70, 2, 80},   {84, 1, 80},
    {48, 5, 96},   {58, 4, 96},   {70, 3, 96},   {84, 2, 96},   {104, 1, 96},
    {58, 5, 112},  {70, 4, 112},  {84, 3, 112},  {104, 2, 112},
    {64, 5, 128},  {84, 4, 128},  {96, 3, 128},  {116, 2, 128}, {140, 1, 128},
    {80, 5, 160},  {104, 4, 160}, {116, 3, 160}, {140, 2, 160}, {168, 1, 160},
    {96, 5, 192},  {116, 4, 192}, {140, 3, 192}, {168, 2, 192}, {208, 1, 192},
    {116, 5, 224}, {140, 4, 224}, {168, 3, 224}, {208, 2, 224}, {232, 1, 224},
    {128, 5, 256}, {168, 4, 256}, {192, 3, 256}, {232, 2, 256}, {280, 1, 256},
    {160, 5, 320}, {208, 4, 320}, {280, 2, 320},
    {192, 5, 384}, {280, 3, 384}, {416, 1, 384},
}};

}  // namespace

const std::array<UEPEntry, 64>& STI_Channel::UEPTable() { return kUEP; }

uint16_t STI_Channel::UEPSize(uint8_t index) { return index < kUEP.size() ? kUEP[index].size : 0; }

STI_Channel::STI_Channel(uint32_t SubChId, uint8_t Option, uint8_t Protection, uint16_t Size)
    : STI_Element(SubChId), m_Size(Size), m_Protection(Protection), m_Option(Option) {}

STI_Channel::STI_Channel(uint32_t SubChId, uint8_t Table, uint8_t Index) : STI_Element(SubChId) {
  SetShortForm(Table, Index);
}

bool STI_Channel::SetLongForm(uint8_t Option, uint8_t Protection, uint16_t Size) {
  m_Option = Option;
  m_Protection = Protection;
  m_Size = Size;
  m_Table = 0xFF;
  m_Index = 0xFF;
  return true;
}

void STI_Channel::SetShortForm(uint8_t Table, uint8_t Index) {
  m_Table = Table;
  m_Index = Index;
  m_Option = 0xFF;
  m_Protection = 0xFF;
  m_Size = UEPSize(Index);
}

bool STI_Channel::GetParameters(uint8_t* Option, uint8_t* Protection, uint16_t* Size,
                                uint8_t* Table, uint8_t* Index) const {
  if (Option) *Option = m_Option;
  if (Protection) *Protection = m_Protection;
  if (Size) *Size = m_Size;
  if (Table) *Table = m_Table;
  if (Index) *Index = m_Index;
  return true;
}

uint16_t STI_Channel::ReduceSize() {
  if (!IsLongForm()) {
    // The neighbouring row of the table: inside a bit rate the next weaker level, from
    // the first row of a bit rate the strongest level of the next lower one.
    if (m_Index > 0 && m_Index < kUEP.size()) {
      --m_Index;
      m_Size = UEPSize(m_Index);
    }
    return m_Size;
  }
  // Protection 0 is accepted by the range check but is no level of the factor tables:
  // such a sub-channel, like one at its last level, cannot be reduced.
  const uint8_t p = m_Protection;
  if (p < 1 || p > 4) return m_Size;
  const uint32_t size = m_Size;
  if (m_Option == 0) {
    if (p < 4) {
      m_Size = static_cast<uint16_t>(size * kEEPFactorA[p + 1] / kEEPFactorA[p]);
      m_Protection = static_cast<uint8_t>(p + 1);
    } else {
      // 4-A moves to 4-B when its bit rate is a multiple of 32 kbit/s.
      const uint32_t bitRate = size * 8 / kEEPFactorA[4];
      if (bitRate % 32 == 0) {
        m_Option = 1;
        m_Size = static_cast<uint16_t>((kEEPFactorB[4] * size / kEEPFactorA[4]) / 4);
      }
    }
    return m_Size;
  }
  if (p < 4) {
    m_Size = static_cast<uint16_t>(size * kEEPFactorB[p + 1] / kEEPFactorB[p]);
    m_Protection = static_cast<uint8_t>(p + 1);
  }
  return m_Size;
}

std::string STI_Channel::GetDescription(sti::IQuenlorConfig& parser) {
  std::string m;
  const auto id = static_cast<uint8_t>(GetId());
  const HRESULT hr = IsLongForm()
                         ? parser.Create_Channel_DEF(id, m_Option, m_Protection, m_Size, &m)
                         : parser.Create_TableChannel_DEF(id, m_Table, m_Index, &m);
  return BuilderText(hr, std::move(m));
}

}  // namespace vyd::mci
