// The help window: the HTML help document shipped with the program (share/halvoren/help/),
// opened at the page of the current help context.
#pragma once

#include <QWidget>
#include <span>
#include <string>

class QPushButton;
class QTextBrowser;

namespace halvoren::ui {

// One help context of the main window's pages and option panes with its page of the document.
struct HelpTopic {
  int Context;
  const char* Page;     // file name inside the help folder
  const char* Caption;  // the page's or pane's caption in the window
};

// Contexts 4 to 16 in order. 11 to 14 belong to no page or pane and open the contents.
[[nodiscard]] std::span<const HelpTopic> HelpTopics();
// The page for a help context; the contents ("index.html") for 0 (the window's context at
// start, and "Halvoren &Help") and for any context without a page of its own.
[[nodiscard]] std::string HelpPageFor(int context);

// Controls by objectName: "HelpBrowser" (a QTextBrowser), "BackButton", "ForwardButton",
// "ContentsButton", "CloseButton".
class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // `helpFolder` holds index.html and the other pages; empty: the shipped document, found with
  // platform::ResourcePath("help/index.html"). A folder without index.html counts as no document.
  explicit THelpWindow(const std::string& helpFolder = {}, QWidget* parent = nullptr);

  // Opens the page of `context` and brings the window to the front. Without a help document
  // the window says where it was looked for.
  void ShowHelp(int context);
  // Opens the contents; the button "PageButton" then leads to the page of `pageContext` (the
  // window's current page or pane), and is hidden for a context without a page of its own.
  void ShowHelp(int context, int pageContext);
  // The folder in use (with a trailing '/'), empty when no document was found.
  [[nodiscard]] const std::string& HelpFolder() const { return folder_; }

 private:
  void ShowMissing();

  std::string folder_;
  QTextBrowser* browser_;
  QPushButton* page_;
  int pageContext_ = 0;
};

// One help window for the whole program, made at the first call and kept until the program
// ends; each call opens the page of `context`, or the contents with the button to the page of
// `pageContext`.
void ShowHelp(int context);
void ShowHelp(int context, int pageContext);

}  // namespace halvoren::ui
