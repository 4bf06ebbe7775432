/*
 * Keeps one printer per run and turns each print job into a QPainter session on it. Printer()
 * makes the QPrinter at first use and fixes its destination once. Begin() picks the job's PDF path
 * through PdfFor(), probes that path with CheckWritable(), then opens the painter. Surface() and
 * drawing are valid only until End(), which closes the painter and, when the job wrote a PDF the
 * user did not name, shows its path. PrintPicture() runs a whole Begin, draw, End job for one
 * image, and the destructor ends a job left open.
 */
#include "gui/families/printing_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gui/host/main_window.h"
#include "gui/host/text_convert.h"
#include "gui/objects/notation.h"
#include "gui/objects/object_model.h"
#include "platform/paths.h"

namespace moruka {

namespace {

QString NamedPdf() {
  // An empty variable counts as unset, and it is read again on every call rather than cached.
  const char* p = std::getenv("MORUKA_PRINT_PDF");
  return p && *p ? QString::fromLocal8Bit(p) : QString();
}

void MakePdfPrinter(QPrinter& p) {
  p.setOutputFormat(QPrinter::PdfFormat);
  // Zero margins with full-page mode put page coordinate (0, 0) at the paper's corner, so
  // Printer().width() and height() span the whole sheet.
  p.setResolution(600);
  p.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  p.setFullPage(true);
}

// "NAME.pdf" itself when `plainToo` and free, else the first free NAME-2.pdf, -3 ….
QString FreeName(const QString& base, bool plainToo) {
  if (plainToo && !QFileInfo::exists(base + ".pdf")) return base + ".pdf";
  // With plainToo true, base "Docs/Report", and Report.pdf taken but Report-2.pdf free, the loop
  // returns "Docs/Report-2.pdf".
  for (int n = 2;; ++n) {
    QString name = base + "-" + QString::number(n) + ".pdf";
    if (!QFileInfo::exists(name)) return name;
  }
}

// The test ignores case, so "out.PDF" becomes "out", and the numbered names FreeName builds use a
// lower-case ".pdf".
QString WithoutPdf(const QString& path) { return path.endsWith(".pdf", Qt::CaseInsensitive) ? path.chopped(4) : path; }

// A job title as a file name: no folders, no control characters.
QString FileTitle(const QString& title) {
  QString t = title;
  for (QChar& c : t)
    if (c == '/' || c.unicode() < 0x20) c = '_';
  // A title that would name no file or a folder link falls back to "Moruka"; the cut keeps at most
  // 200 characters.
  if (t.isEmpty() || t == "." || t == "..") t = "Moruka";
  return t.left(200);
}

QString DocumentsFolder() {
  const QString docs = QString::fromStdString(XdgUserFolder("DOCUMENTS", "Documents"));
  // When the XDG documents folder is not a directory, PDFs go to the home folder.
  return QFileInfo(docs).isDir() ? docs : QString::fromStdString(HomeFolder());
}

// Fails with the system's reason when the PDF cannot be written, before Qt
// tries (it tells no reason). True when the probe made the file, which is
// then Qt's to fill, or ours to remove when the job does not start.
bool CheckWritable(const QString& path) {
  const QByteArray native = path.toLocal8Bit();
  bool made = true;
  // O_EXCL creates the file only when it is absent; an existing file is then opened for append, so
  // the probe never truncates it and `made` stays false, which keeps Begin from deleting a file it
  // did not create.
  int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd < 0)
    RaisePlain(S(QStringLiteral("\"%1\"へ印刷できません。%2").arg(path, QString::fromLocal8Bit(std::strerror(errno)))));
  ::close(fd);
  return made;
}

}  // namespace

PrinterState::PrinterState(Interp& in) : in_(in) {
  FontSpec spec = ParseFontSpec("ＭＳ Ｐゴシック"_sj);
  font = QFont(spec.family);
  font.setPointSize(9);
}

PrinterState::~PrinterState() {
  // End() can raise, and the exception must not leave the destructor.
  if (!Printing()) return;
  try {
    End();
  } catch (...) {
    // The run is over: a job that cannot be sent has nobody left to tell.
  }
}

QPrinter& PrinterState::Printer() {
  if (printer_) return *printer_;
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The destination is decided only here, once per run: MORUKA_PRINT_PDF wins over the default
  // printer, and with neither, PDFs go to the documents folder.
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  if (!NamedPdf().isEmpty()) {
    where_ = Where::kNamedPdf;
  } else if (!printer.isNull()) {
    where_ = Where::kPrinter;
    printer_->setPrinterName(printer.printerName());
  } else {
    where_ = Where::kDocuments;
  }
  // A real printer keeps its own format, resolution and margins.
  if (where_ != Where::kPrinter) MakePdfPrinter(*printer_);
  return *printer_;
}

bool PrinterState::Confirm() {
  QPrinter& p = Printer();
  // The console skips the dialog, but Printer() has already run, so where_ is set.
  if (HostOf(in_).IsConsole()) return true;
  QPrintDialog dialog(&p, &MainForm());
  return dialog.exec() == QDialog::Accepted;
}

QString PrinterState::PdfFor(const QString& title) {
  switch (where_) {
    case Where::kNamedPdf:
      // With MORUKA_PRINT_PDF=out.pdf, the first job writes out.pdf and later ones the first free
      // out-2.pdf, out-3.pdf, and so on.
      return namedJobs_++ == 0 ? NamedPdf() : FreeName(WithoutPdf(NamedPdf()), false);
    case Where::kDocuments:
      return FreeName(DocumentsFolder() + "/" + FileTitle(title), true);
    case Where::kPrinter:
      // Printing to a file chosen in the setup dialog, without a name given.
      if (printer_->outputFormat() == QPrinter::PdfFormat && printer_->outputFileName().isEmpty())
        return FreeName(DocumentsFolder() + "/" + FileTitle(title), true);
      // Empty leaves the printer's output settings untouched.
      return QString();
  }
  return QString();
}

void PrinterState::Begin(const std::string& sjisTitle) {
  if (Printing()) RaisePlain("既に印刷中です。"_sj);
  QPrinter& p = Printer();
  const QString title = sjisTitle.empty()
                            ? QStringLiteral("Moruka__") + QDateTime::currentDateTime().toString("yy_MM_dd__hh_mm_ss")
                            : Q(sjisTitle);
  p.setDocName(title);
  const QString pdf = PdfFor(title);
  // The probe runs before the painter opens, so an unwritable path fails with the system's reason
  // instead of the generic start failure.
  const bool made = !pdf.isEmpty() && CheckWritable(pdf);
  if (!pdf.isEmpty()) p.setOutputFileName(pdf);
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&p)) {
    // Only a file the probe itself created is removed.
    if (made) QFile::remove(pdf);
    RaisePlain("印刷を開始できません。"_sj);
  }
  painter->setBrush(Qt::white);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Pictures go into a PDF as they are, not as JPEG.
  painter->setRenderHint(QPainter::LosslessImageRendering, true);
  painter_ = std::move(painter);
  // A named PDF is not announced; any other PDF path is kept for End() to show.
  announce_ = where_ == Where::kNamedPdf ? QString() : pdf;
}

QPainter& PrinterState::Surface() {
  if (!Printing()) RaisePlain("印刷中ではありません。"_sj);
  return *painter_;
}

void PrinterState::NewPage() {
  if (!Printer().newPage()) RaisePlain("印刷を続けられません。"_sj);
}

void PrinterState::End() {
  if (!Printing()) RaisePlain("印刷中ではありません。"_sj);
  // Taking the painter out first makes Printing() false even when end() fails and raises, so a
  // failed job is never ended twice.
  std::unique_ptr<QPainter> painter = std::move(painter_);
  const bool sent = painter->end();
  const QString where = std::exchange(announce_, QString());
  if (!sent) RaisePlain("印刷を終了できません。"_sj);
  if (where.isEmpty()) return;
  const std::string told = S(QStringLiteral("PDFに印刷しました: %1").arg(where));
  // A job the run's end sends opens no window any more.
  if (HostOf(in_).IsConsole() || StatesEnding(in_))
    HostOf(in_).ShowNotice(told);
  else
    ShowPlainMessage(in_, told);
}

PrinterState& PrinterOf(Interp& in) { return State<PrinterState>(in); }

void PrintPicture(Interp& in, const QImage& picture, const std::string& sjisTitle) {
  // An empty picture returns before Begin, so no job is opened.
  if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
  PrinterState& printer = PrinterOf(in);
  printer.Begin(sjisTitle);
  QPainter& surface = printer.Surface();
  // A 4800×3000 picture on a 4960×7016 page gives s = max(0.968, 0.428) = 0.968, so it is drawn
  // about 4960×3100: the tighter side fills the page and the aspect ratio is kept.
  const double s = std::max(static_cast<double>(picture.width()) / printer.Printer().width(),
                            static_cast<double>(picture.height()) / printer.Printer().height());
  const int w = static_cast<int>(picture.width() / s), h = static_cast<int>(picture.height() / s);
  // The target is one pixel smaller in each direction, but never below 1×1.
  surface.drawImage(QRect(0, 0, std::max(1, w - 1), std::max(1, h - 1)),
                    picture.convertToFormat(QImage::Format_RGB888));
  printer.End();
}

}  // namespace moruka
