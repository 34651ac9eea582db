#pragma once
// The print report of a configuration in work: one landscape page on a grid of 282 x 195
// units with the summary of the ensemble configuration, the components by stream, the
// services with their components and the (empty) list of FIG files. A portrait page
// gives only "Please use landscape format !" and prints nothing.
class QPrinter;

namespace vyd::configeditor {

class CChildFrame;

inline constexpr const char* kUseLandscape = "Please use landscape format !";

// True when the page was printed.
bool PrintConfiguration(QPrinter& printer, CChildFrame& frame);
// The print dialog, then the report (Cancel prints nothing).
void OnViewPrint(CChildFrame& frame);

}  // namespace vyd::configeditor
