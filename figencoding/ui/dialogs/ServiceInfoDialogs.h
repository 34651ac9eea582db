#pragma once
// Makes the FIG 0 service information dialogs known to the view by their keys: 0/5
// component language, 0/9 country/LTO/international table, 0/10 date and time, 0/13
// user application, 0/16 programme number, 0/17 programme type, 0/20 component trigger
// and 0/24 other-ensemble services. The program calls it once before the view exists.
namespace vyd::figencoding {

void RegisterServiceInfoDialogs();

}  // namespace vyd::figencoding
