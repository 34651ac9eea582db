#pragma once
// The print kit: print jobs and print units on QPrinter, printing to a printer or to a PDF
// file (library vydplatform_print). Programs print lists and reports through subclasses of
// its two classes.
//
// GPrintJob (GPrintJob.h) is one print run. Print() shows the print dialog, where the
// operator chooses a printer or "Print to File (PDF)"; a cancelled dialog prints nothing.
// When the operator confirms, the job's OnPrint runs on the chosen printer. OnPrint makes
// one or more units and prints them in turn: their pages form one document, numbered from 1
// across all units (PageNumber). A run that begins no page leaves no document (and no file).
//
// GPrintUnit (GPrintUnit.h) prints a block of pages of one layout:
//   - fonts: PrintFont(face, points, weight, hint); sizes are points on the printer, and a
//     face the system lacks becomes the nearest of the hint (Arial a sans-serif, Garamond
//     a serif); the unit's members headingFont, bodyFont, headerFont and footerFont;
//   - metrics, in printer dots: the header and footer areas, the line height of the body,
//     the body's indent from the left of the drawing area, the gap under the headings;
//   - columns: AddColumn(heading, share): the body width (drawing width less the indent)
//     is divided among the columns in proportion to their shares;
//   - the flow: StartLine begins a line of the body, and a new page first when the line no
//     longer fits above the footer (a page always takes its first line); PrintCol draws
//     a text into a column of the current line, on one line, clipped to the column; EndPrint
//     ends the last page;
//   - every page begins with PrintHeader (default: nothing) in the header area and
//     PrintColumnHeadings (default: the headings in headingFont, a line across the body
//     under them, then the gap), and ends with PrintFooter (default: nothing) in the
//     footer area. PrintBand(area, font, left, middle, right) draws the three parts of a
//     header or footer line.
//
//   class CListJob : public GPrintJob {
//     void OnPrint() override {
//       CListUnit unit(*this, rows_);
//       unit.Print();
//     }
//   };
//   class CListUnit : public GPrintUnit {
//     void Print() override {
//       bodyFont = PrintFont("Arial", 9, QFont::Normal, QFont::SansSerif);
//       headingFont = PrintFont("Arial", 9, QFont::Bold, QFont::SansSerif);
//       footerFont = PrintFont("Garamond", 9, QFont::Normal, QFont::Serif);
//       metrics.line = LineHeightOf(bodyFont);
//       metrics.footer = 2 * LineHeightOf(footerFont);
//       AddColumn("Name", 1);
//       AddColumn("Value", 3);
//       for (const Row& row : rows_) {
//         if (!StartLine()) return;           // the printer failed
//         PrintCol(0, row.name);
//         PrintCol(1, row.value);
//       }
//       EndPrint();
//     }
//     void PrintFooter() override {
//       PrintBand(FooterArea(), footerFont, "", "", Format("Page %d", Job().PageNumber()));
//     }
//   };
//   ...
//   CListJob job;
//   job.Print(this);   // PrintResult::Printed, Cancelled or Failed
//
// Coordinates are printer dots (Printer().resolution() per inch) in the drawing area, the
// printable part of the page; the kit sets no margins of its own. Texts are the program's
// byte strings (Windows-1252), converted at the painter.
//
// Tests and tools replace the print dialog with SetPrintDialogRunner: a runner that sets
// the printer to PDF output with a file name and returns true prints to that file without
// asking; one that returns false is the operator's Cancel. While the dialog is open the
// kit shows the normal arrow, above a wait cursor the caller may have set (WaitCursor.h).
#include "platform/ui/GPrintJob.h"
#include "platform/ui/GPrintUnit.h"
