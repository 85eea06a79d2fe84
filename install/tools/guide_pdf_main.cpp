// tovalo2-guide-pdf OUT TITLE README HEADING...: a guide made of README sections, as PDF.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

#include "install/tools/GuideSections.h"

int main(int argc, char* argv[]) {
  // The program name plus four arguments is the minimum, so at least one heading is required.
  if (argc < 5) {
    std::fprintf(stderr, "usage: tovalo2-guide-pdf OUT TITLE README HEADING...\n");
    return 2;
  }
  // Text layout with fonts needs a QGuiApplication; no window is ever opened.
  QGuiApplication app(argc, argv);
  QFile readme(QString::fromLocal8Bit(argv[3]));
  if (!readme.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "tovalo2-guide-pdf: cannot read %s\n", argv[3]);
    return 1;
  }
  const QByteArray text = readme.readAll();
  // Everything from the fourth argument on is a heading, and each must match the README's text
  // after "## " exactly.
  std::vector<std::string> headings(argv + 4, argv + argc), missing;
  // The view points into text, which has to live through this call; the returned Markdown is a
  // string of its own.
  const std::string markdown = tovalo::install::GuideMarkdown(
      argv[2], std::string_view(text.constData(), static_cast<std::size_t>(text.size())), headings,
      missing);
  // A renamed section must not break the build: the guide goes without it, and says so.
  for (const std::string& heading : missing)
    std::fprintf(stderr, "tovalo2-guide-pdf: warning: the README has no section \"%s\"\n",
                 heading.c_str());
  QTextDocument document;
  QFont font;
  // The families are tried in order, so Arial is used where Liberation Sans isn't installed.
  font.setFamilies({"Liberation Sans", "Arial"});
  font.setPointSize(10);
  document.setDefaultFont(font);
  document.setMarkdown(QString::fromStdString(markdown));
  QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setTitle(QString::fromLocal8Bit(argv[2]));
  writer.setCreator("Tovalo2");
  document.print(&writer);
  return QFile::exists(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
