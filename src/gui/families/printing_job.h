// The printer of a run and its jobs.
//
// One QPrinter per run, made at first use. Where a job goes: the PDF that
// MORUKA_PRINT_PDF names (a second job of the run beside it as NAME-2.pdf,
// -3 …); else the default CUPS printer; with no printer, or when the user
// chose printing to a file without naming one, a PDF named after the job
// title in the documents folder, never replacing a file, its path told to
// the user. The PDF page is A4 portrait at 600 dpi without margins.
//
// The surface starts with a solid white brush, so boxes cover what lies
// under them; a job still open when the run ends is ended and sent.
#pragma once
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>

#include "core/word_api.h"

namespace moruka {

class PrinterState : public FamilyState {
 public:
  explicit PrinterState(Interp& in);
  ~PrinterState() override;

  QPrinter& Printer();
  // The setup dialog over 母艦: true when confirmed (the console confirms).
  bool Confirm();
  // Opens a job; an empty title becomes "Moruka__yy_mm_dd__hh_mm_ss".
  void Begin(const std::string& sjisTitle);
  // The open job's surface, else "印刷中ではありません。".
  QPainter& Surface();
  void NewPage();
  // Closes the job, which sends it.
  void End();
  bool Printing() const { return painter_ != nullptr; }

  // The printer font: the last one a text word prepared, else
  // ＭＳ Ｐゴシック 9 pt. Sized in points, so on the printer's own pixels.
  QFont font;
  QColor textColour = Qt::black;

 private:
  enum class Where { kNamedPdf, kPrinter, kDocuments };
  // The PDF this job writes, or empty for the printer.
  QString PdfFor(const QString& title);

  Interp& in_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  Where where_ = Where::kPrinter;
  int namedJobs_ = 0;  // jobs written beside MORUKA_PRINT_PDF
  QString announce_;   // a PDF in the documents folder, told at the job's end
};

PrinterState& PrinterOf(Interp& in);

// Prints a picture on a page of its own: scaled by s = max(W ÷ page width,
// H ÷ page height) from the page's top-left corner, as 24-bit pixels
// stretched without smoothing. An empty picture prints nothing.
void PrintPicture(Interp& in, const QImage& picture, const std::string& sjisTitle);

}  // namespace moruka
