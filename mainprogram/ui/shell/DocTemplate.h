#pragma once
// The document types of the main program as the application object registers them: the
// configuration documents (string 128: "Mavrok\n\nMK\nMKC Type (*.MKC)\n.MKC\n
// Mavrok.Document\nConfig Document") and the schedules (string 136). A document type's
// string holds the framework's fields separated by newlines, in the order of DocString.
//
// Opening a new document makes the document, its frame (a top-level frame window) and
// its view; the type does that through the factory it is given, so that the application
// object needs to know nothing of the classes (the real ones in the program, stand-ins
// in tests).
#include <functional>
#include <string>
#include <vector>

namespace vyd::mainprogram {

class IFrameWindow;

// A document of one of the types (CMavrokDoc, CSchedulerDoc).
class IDocument {
 public:
  virtual ~IDocument() = default;
};

// What a new document brings with it.
struct OpenedDocument {
  IDocument* document = nullptr;
  IFrameWindow* frame = nullptr;
};

class CDocTemplate {
 public:
  enum DocStringIndex {
    windowTitle = 0,
    docName = 1,
    fileNewName = 2,
    filterName = 3,
    filterExt = 4,
    regFileTypeId = 5,
    regFileTypeName = 6,
  };
  using Factory = std::function<OpenedDocument()>;

  // The type's string is the string resource of the id; an id the table lacks gives an
  // empty string.
  CDocTemplate(int resourceId, Factory factory);

  int ResourceId() const { return resourceId_; }
  const std::string& DocString() const { return docString_; }
  std::string GetDocString(DocStringIndex index) const;

  // Opens a new, untitled, visible document; the document is also in Documents(). None
  // when the factory made none.
  OpenedDocument OpenNewDocument();
  const std::vector<OpenedDocument>& Documents() const { return documents_; }

 private:
  int resourceId_;
  Factory factory_;
  std::string docString_;
  std::vector<OpenedDocument> documents_;
};

}  // namespace vyd::mainprogram
