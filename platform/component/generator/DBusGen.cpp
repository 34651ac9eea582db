// vyd_dbusgen: from a D-Bus interface XML file, the C++ interfaces (a header without Qt)
// and their glue (the adaptor that carries calls into an object and the proxy that stands
// in for a remote one, built on platform/component/Glue.h).
//
//   vyd_dbusgen --xml FILE --header OUT.h --source OUT.cpp --include PATH/OUT.h [--namespace NS]
//
// The XML: <node> with <interface> elements. An interface with methods becomes an
// abstract class (methods return HRESULT; out arguments are pointers; an argument that
// is both in and out appears once, as a pointer). An interface with signals only becomes
// an event sink class whose methods do nothing unless a sink overrides them. Types: b y
// n q i u x t d s, ay, as, arrays of the numbers, (so) for an interface reference,
// which names its C++ interface in the annotation com.vandrel.Interface (IUnknown for
// any object), and structures of the declared structs. Node annotations:
// com.vandrel.Namespace (the C++ namespace) and com.vandrel.Include (a header to
// include, for interfaces of other files).
//
// Structs are declared in the node, each before a struct that holds it:
//
//   <struct name="Pair" header="lib/Pair.h">      defined by lib/Pair.h, which the
//     <field name="Low" type="q"/>                 generated header includes; its members
//     <field name="Bits" type="ay" size="2"/>      are checked when the glue is compiled
//   </struct>                                      (an array: a C array or a std::array)
//   <struct name="Range">                          defined by the generated header
//     <field name="First" type="(qay)" struct="Pair"/>
//     <field name="Steps" type="an" size="4"/>     std::array<int16_t, 4>: exactly 4 travel
//     <field name="Names" type="as"/>              std::vector<std::string>
//   </struct>
//
// A struct travels as the D-Bus structure of its fields in their order (here "(qay)" and
// "((qay)anas)"). Fields: the argument types except (so), fixed-size arrays of the
// numbers (size="N", 1 to 65535), and structs declared earlier (struct="Name", with
// their signature as the type). An argument of a struct type writes the signature and
// names the struct: <annotation name="com.vandrel.Struct" value="Range"/>; a struct comes
// in as const&, out and in-out as a pointer, and may travel in signals. A struct that
// arrives with another signature, or a fixed-size array of another length, makes the
// call invalid (the reply malformed, the event dropped). A struct of another header is
// named as C++ finds it from the namespace (a qualified name is allowed); its members
// that the file does not declare do not travel. A struct belongs to its interface file:
// another file that uses it declares it again, with this file's header as its header.
//
// Variant arrays (a VARIANT that is empty or holds an array of 4-byte integers) are
// arguments of the type ai (a list) or a(i...i) (rows of up to 8 columns) with
// <annotation name="com.vandrel.VariantArray" value="true"/>; in C++ they are a
// ::vyd::component::VariantArray. A value that is not of the declared form is refused
// by the stand-in (E_INVALIDARG) before it is sent, and an out value of another form is
// a server fault; an empty variant travels as an array of no elements. They do not
// travel in signals or in structs.
//
// An event interface without events is marked so:
// <annotation name="com.vandrel.Events" value="true"/> in the <interface>.
#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// clang-format off
enum class Kind { Bool, U8, I16, U16, I32, U32, I64, U64, Double, String, Bytes, Strings, Array, Ref,
                  Struct, Variant };
// clang-format on

struct Type {
  Kind kind = Kind::I32;
  Kind element = Kind::I32;
  std::string ref;         // C++ interface of a reference
  std::string structName;  // the declared struct of a struct type
  size_t fixed = 0;        // a field's array of exactly this many elements (0: any number)
  size_t columns = 0;      // a variant array: 0 a list (ai), else rows of this many columns
  bool variant = false;    // ... named so by com.vandrel.VariantArray
  std::string signature;
};

struct Arg {
  std::string name;
  Type type;
  bool in = false;
  bool out = false;
  int line = 0;
};

struct Field {
  std::string name;
  Type type;
  int line = 0;
};

// A <struct>: defined by the generated header, or (header given) by that header.
struct Struct {
  std::string name;
  std::string header;
  std::vector<Field> fields;
  std::string signature;
  int depth = 1;  // nesting of structures, this one included
  int line = 0;
};

struct Member {
  std::string name;
  std::vector<Arg> args;       // C++ order (first appearance)
  std::vector<size_t> ins;     // wire order, indexes into args
  std::vector<size_t> outs;    // wire order
  bool isSignal = false;
  int line = 0;
};

struct Interface {
  std::string dbusName;
  std::string cppName;
  bool events = false;
  bool markedEvents = false;  // com.vandrel.Events: an event interface, perhaps without events
  std::vector<Member> members;
  int line = 0;
};

struct Document {
  std::string ns;
  std::vector<std::string> includes;
  std::vector<Struct> structs;
  std::vector<Interface> interfaces;
};

const Struct* FindStruct(const std::vector<Struct>& structs, size_t count, const std::string& name) {
  for (size_t i = 0; i < count && i < structs.size(); ++i)
    if (structs[i].name == name) return &structs[i];
  return nullptr;
}

std::string g_file;
std::string g_xmlName;  // the file's name, for the generated texts
bool g_failed = false;

void Error(int line, const std::string& text) {
  std::fprintf(stderr, "%s:%d: error: %s\n", g_file.c_str(), line, text.c_str());
  g_failed = true;
}

bool IsIdentifier(const std::string& s) {
  if (s.empty()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!(letter || (digit && i > 0))) return false;
  }
  static const std::set<std::string> reserved = {
      "alignas", "alignof", "and", "auto", "bool", "break", "case", "catch", "char", "class", "const", "continue",
      "default", "delete", "do", "double", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
      "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr",
      "operator", "or", "private", "protected", "public", "register", "return", "short", "signed", "sizeof",
      "static", "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typename", "union",
      "unsigned", "using", "virtual", "void", "volatile", "while", "xor"};
  return reserved.count(s) == 0 && s.rfind("vyd_", 0) != 0;
}

bool IsQualifiedName(const std::string& s) {
  // Ident(::Ident)* with an optional leading ::
  std::string rest = s.rfind("::", 0) == 0 ? s.substr(2) : s;
  size_t start = 0;
  for (;;) {
    size_t p = rest.find("::", start);
    std::string part = rest.substr(start, p == std::string::npos ? std::string::npos : p - start);
    if (!IsIdentifier(part) && part != "IUnknown") return false;
    if (p == std::string::npos) return true;
    start = p + 2;
  }
}

// A path for #include "...": letters, digits and _ - + . /, relative, without "..".
bool IsHeaderPath(const std::string& s) {
  if (s.empty() || s[0] == '/' || s.find("..") != std::string::npos) return false;
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '+' || c == '.' || c == '/';
    if (!ok) return false;
  }
  return true;
}

// D-Bus limits: a signature of at most 255 characters, structures nested at most 32 deep.
constexpr size_t kMaxSignature = 255;
constexpr int kMaxStructDepth = 32;
constexpr size_t kMaxFixedSize = 65535;
// The most columns of a variant array (platform/component/Glue.h).
constexpr size_t kMaxVariantColumns = 8;

bool ScalarKind(char c, Kind* k) {
  switch (c) {
    case 'b': *k = Kind::Bool; return true;
    case 'y': *k = Kind::U8; return true;
    case 'n': *k = Kind::I16; return true;
    case 'q': *k = Kind::U16; return true;
    case 'i': *k = Kind::I32; return true;
    case 'u': *k = Kind::U32; return true;
    case 'x': *k = Kind::I64; return true;
    case 't': *k = Kind::U64; return true;
    case 'd': *k = Kind::Double; return true;
    case 's': *k = Kind::String; return true;
    default: return false;
  }
}

bool ParseType(const std::string& sig, Type* t) {
  t->signature = sig;
  if (sig.size() == 1) return ScalarKind(sig[0], &t->kind);
  if (sig == "ay") {
    t->kind = Kind::Bytes;
    return true;
  }
  if (sig == "as") {
    t->kind = Kind::Strings;
    return true;
  }
  if (sig == "(so)") {
    t->kind = Kind::Ref;
    return true;
  }
  if (sig.size() >= 2 && sig.front() == '(') {
    t->kind = Kind::Struct;  // which one: com.vandrel.Struct; checked against its signature
    return true;
  }
  // rows of integers: a variant array once com.vandrel.VariantArray names it
  if (sig.size() >= 4 && sig.compare(0, 2, "a(") == 0 && sig.back() == ')' &&
      sig.find_first_not_of('i', 2) == sig.size() - 1) {
    t->kind = Kind::Variant;
    t->columns = sig.size() - 3;
    return true;
  }
  if (sig.size() == 2 && sig[0] == 'a' && sig[1] != 's' && ScalarKind(sig[1], &t->element)) {
    t->kind = Kind::Array;
    return true;
  }
  return false;
}

std::string ScalarCpp(Kind k) {
  switch (k) {
    case Kind::Bool: return "bool";
    case Kind::U8: return "uint8_t";
    case Kind::I16: return "int16_t";
    case Kind::U16: return "uint16_t";
    case Kind::I32: return "int32_t";
    case Kind::U32: return "uint32_t";
    case Kind::I64: return "int64_t";
    case Kind::U64: return "uint64_t";
    case Kind::Double: return "double";
    case Kind::String: return "std::string";
    default: return "";
  }
}

std::string RefCpp(const std::string& ref) {
  return ref == "IUnknown" ? std::string("::vyd::component::IUnknown") : ref;
}

std::string Cpp(const Type& t) {
  switch (t.kind) {
    case Kind::Bytes: return "std::vector<uint8_t>";
    case Kind::Strings: return "std::vector<std::string>";
    case Kind::Array: return "std::vector<" + ScalarCpp(t.element) + ">";
    case Kind::Ref: return "std::shared_ptr<" + RefCpp(t.ref) + ">";
    case Kind::Struct: return t.structName;
    case Kind::Variant: return "::vyd::component::VariantArray";
    default: return ScalarCpp(t.kind);
  }
}

// The element type of a fixed-size array field.
std::string ElementCpp(const Type& t) {
  return t.kind == Kind::Bytes ? "uint8_t" : ScalarCpp(t.element);
}

// The type of a field as the generated header defines it.
std::string FieldCpp(const Type& t) {
  if (t.fixed) return "std::array<" + ElementCpp(t) + ", " + std::to_string(t.fixed) + ">";
  return Cpp(t);
}

bool ByValue(const Type& t) {
  return t.kind != Kind::String && t.kind != Kind::Bytes && t.kind != Kind::Strings &&
         t.kind != Kind::Array && t.kind != Kind::Ref && t.kind != Kind::Struct && t.kind != Kind::Variant;
}

std::string Param(const Arg& a) {
  if (a.out) return Cpp(a.type) + "* " + a.name;
  if (ByValue(a.type)) return Cpp(a.type) + " " + a.name;
  return "const " + Cpp(a.type) + "& " + a.name;
}

std::string Params(const Member& m, bool maybeUnused) {
  std::string s;
  for (size_t i = 0; i < m.args.size(); ++i) {
    if (i) s += ", ";
    if (maybeUnused) s += "[[maybe_unused]] ";
    s += Param(m.args[i]);
  }
  return s;
}

std::string InSignature(const Member& m) {
  std::string s;
  for (size_t i : m.ins) s += m.args[i].type.signature;
  return s;
}

std::string OutSignature(const Member& m) {
  std::string s;
  for (size_t i : m.outs) s += m.args[i].type.signature;
  return s;
}

std::string XmlEscape(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '&') r += "&amp;";
    else if (c == '<') r += "&lt;";
    else if (c == '>') r += "&gt;";
    else if (c == '"') r += "&quot;";
    else r += c;
  }
  return r;
}

std::string Introspection(const Interface& i) {
  std::string x = "  <interface name=\"" + XmlEscape(i.dbusName) + "\">\n";
  for (const Member& m : i.members) {
    if (i.events) {
      x += "    <signal name=\"" + m.name + "\">\n";
      for (const Arg& a : m.args) x += "      <arg name=\"" + a.name + "\" type=\"" + a.type.signature + "\"/>\n";
      x += "    </signal>\n";
      continue;
    }
    x += "    <method name=\"" + m.name + "\">\n";
    for (size_t k : m.ins)
      x += "      <arg name=\"" + m.args[k].name + "\" type=\"" + m.args[k].type.signature + "\" direction=\"in\"/>\n";
    x += "      <arg name=\"hr\" type=\"i\" direction=\"out\"/>\n";
    for (size_t k : m.outs)
      x += "      <arg name=\"" + m.args[k].name + "\" type=\"" + m.args[k].type.signature + "\" direction=\"out\"/>\n";
    x += "    </method>\n";
  }
  x += "  </interface>\n";
  return x;
}

// ======================================================================= reading

// A <field> of the struct being read; fields of a struct type name a struct declared
// before this one.
void ReadField(const Document& doc, Struct& st, const std::string& name, const std::string& sig,
               const std::string& size, const std::string& structName, int line) {
  const std::string where = st.name + "." + name;
  if (!IsIdentifier(name)) {
    Error(line, "the field name \"" + name + "\" of the struct " + st.name + " is not usable");
    return;
  }
  for (const auto& f : st.fields)
    if (f.name == name) {
      Error(line, "the field " + name + " appears twice in the struct " + st.name);
      return;
    }
  Field f;
  f.name = name;
  f.line = line;
  if (!ParseType(sig, &f.type) || f.type.kind == Kind::Ref || f.type.kind == Kind::Variant) {
    Error(line, "the type \"" + sig + "\" of the field " + where + " is not supported" +
                    (f.type.kind == Kind::Ref       ? " (object references travel only as arguments)"
                     : f.type.kind == Kind::Variant ? " (variant arrays travel only as arguments)"
                                                    : ""));
    return;
  }
  if (!size.empty()) {
    if (f.type.kind != Kind::Bytes && f.type.kind != Kind::Array) {
      Error(line, "the field " + where + " has a size, but only an array of numbers can have one");
      return;
    }
    size_t n = 0;
    bool digits = size.size() <= 5;
    for (char c : size) digits = digits && c >= '0' && c <= '9';
    if (digits) n = std::stoul(size);
    if (!digits || n == 0 || n > kMaxFixedSize) {
      Error(line, "the size \"" + size + "\" of the field " + where + " is not a number from 1 to " +
                      std::to_string(kMaxFixedSize));
      return;
    }
    f.type.fixed = n;
  }
  if (f.type.kind == Kind::Struct) {
    if (structName.empty()) {
      Error(line, "the field " + where + " of the type \"" + sig + "\" needs the attribute struct");
      return;
    }
    const Struct* inner = FindStruct(doc.structs, doc.structs.size() - 1, structName);
    if (!inner) {
      Error(line,
            "the struct " + structName + " of the field " + where + " is not declared before " + st.name);
      return;
    }
    if (inner->signature != sig) {
      Error(line, "the type \"" + sig + "\" of the field " + where + " is not that of the struct " +
                      structName + ", \"" + inner->signature + "\"");
      return;
    }
    f.type.structName = structName;
    st.depth = std::max(st.depth, inner->depth + 1);
  } else if (!structName.empty()) {
    Error(line, "the field " + where + " names a struct, but its type \"" + sig + "\" is not a structure");
    return;
  }
  st.fields.push_back(f);
}

// A struct argument names a declared struct of its signature.
void ResolveStructArgs(Document* doc) {
  for (auto& i : doc->interfaces)
    for (auto& m : i.members)
      for (auto& a : m.args) {
        if (a.type.kind != Kind::Struct) continue;
        const std::string where = m.name + "." + a.name;
        if (a.type.structName.empty()) {
          Error(a.line, "the argument " + where + " of the type \"" + a.type.signature +
                            "\" needs the annotation com.vandrel.Struct");
          continue;
        }
        const Struct* st = FindStruct(doc->structs, doc->structs.size(), a.type.structName);
        if (!st) {
          Error(a.line, "the struct " + a.type.structName + " of " + where + " is not declared");
        } else if (st->signature != a.type.signature) {
          Error(a.line, "the type \"" + a.type.signature + "\" of " + where + " is not that of the struct " +
                            st->name + ", \"" + st->signature + "\"");
        }
      }
}

bool Read(const std::string& path, Document* doc) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    Error(0, "cannot read the file");
    return false;
  }
  QXmlStreamReader xml(&file);
  Interface* iface = nullptr;
  Member* member = nullptr;
  Struct* st = nullptr;
  bool inSignal = false;
  Arg* lastArg = nullptr;     // the argument whose annotations come next
  bool lastArgAgain = false;  // ... seen a second time (in, then out)
  int depth = 0;
  bool sawNode = false;
  std::vector<std::pair<size_t, int>> refs;  // arguments that must name their interface

  auto attr = [&](const char* n) { return xml.attributes().value(QLatin1String(n)).toString().toStdString(); };

  while (!xml.atEnd()) {
    QXmlStreamReader::TokenType tok = xml.readNext();
    int line = static_cast<int>(xml.lineNumber());
    if (tok == QXmlStreamReader::StartElement) {
      ++depth;
      std::string name = xml.name().toString().toStdString();
      if (name == "node") {
        if (depth != 1) Error(line, "nested <node> elements are not supported");
        sawNode = true;
      } else if (name == "interface") {
        if (depth != 2) {
          Error(line, "<interface> belongs directly in <node>");
          continue;
        }
        doc->interfaces.push_back(Interface{});
        iface = &doc->interfaces.back();
        iface->dbusName = attr("name");
        iface->line = line;
        size_t dot = iface->dbusName.rfind('.');
        iface->cppName = dot == std::string::npos ? std::string() : iface->dbusName.substr(dot + 1);
        if (dot == std::string::npos || !IsIdentifier(iface->cppName))
          Error(line, "the interface name \"" + iface->dbusName + "\" does not end in a C++ name");
      } else if (name == "struct") {
        if (depth != 2) {
          Error(line, "<struct> belongs directly in <node>");
          continue;
        }
        doc->structs.push_back(Struct{});
        st = &doc->structs.back();
        st->name = attr("name");
        st->header = attr("header");
        st->line = line;
        if (st->header.empty() ? !IsIdentifier(st->name) : !IsQualifiedName(st->name))
          Error(line, "\"" + st->name + "\" is not a usable struct name");
        else if (FindStruct(doc->structs, doc->structs.size() - 1, st->name))
          Error(line, "the struct " + st->name + " appears twice");
        if (xml.attributes().hasAttribute(QLatin1String("header")) && !IsHeaderPath(st->header))
          Error(line, "the header \"" + st->header + "\" of the struct " + st->name +
                          " is not a usable include path");
      } else if (name == "field") {
        if (!st || depth != 3) {
          Error(line, "<field> belongs in a <struct>");
          continue;
        }
        ReadField(*doc, *st, attr("name"), attr("type"), attr("size"), attr("struct"), line);
      } else if (name == "method" || name == "signal") {
        if (!iface || depth != 3) {
          Error(line, "<" + name + "> belongs in an <interface>");
          continue;
        }
        iface->members.push_back(Member{});
        member = &iface->members.back();
        member->name = attr("name");
        member->line = line;
        inSignal = name == "signal";
        member->isSignal = inSignal;
        if (!IsIdentifier(member->name)) Error(line, "\"" + member->name + "\" is not a usable member name");
        refs.clear();
      } else if (name == "arg") {
        lastArg = nullptr;
        if (!member || depth != 4) {
          Error(line, "<arg> belongs in a <method> or <signal>");
          continue;
        }
        std::string argName = attr("name");
        std::string dir = attr("direction");
        std::string sig = attr("type");
        Type type;
        if (!ParseType(sig, &type)) {
          Error(line, "the type \"" + sig + "\" of " + member->name + "." + argName + " is not supported");
          continue;
        }
        if (!IsIdentifier(argName)) {
          Error(line, "the argument name \"" + argName + "\" of " + member->name + " is not usable");
          continue;
        }
        bool out;
        if (inSignal) {
          if (!dir.empty() && dir != "out") Error(line, "signal arguments have no direction \"in\"");
          out = false;
        } else {
          if (dir.empty() || dir == "in")
            out = false;
          else if (dir == "out")
            out = true;
          else {
            Error(line, "unknown direction \"" + dir + "\"");
            continue;
          }
        }
        Arg* existing = nullptr;
        for (auto& a : member->args)
          if (a.name == argName) existing = &a;
        if (existing) {
          if (inSignal || existing->out || out == false || existing->type.signature != sig) {
            Error(line, "the argument " + argName + " of " + member->name + " appears twice");
            continue;
          }
          existing->out = true;  // in, then out: one in-out argument
          member->outs.push_back(static_cast<size_t>(existing - member->args.data()));
          lastArg = existing;
          lastArgAgain = true;
          continue;
        }
        Arg a;
        a.name = argName;
        a.type = type;
        a.in = !out;
        a.out = out;
        a.line = line;
        member->args.push_back(a);
        size_t index = member->args.size() - 1;
        (out ? member->outs : member->ins).push_back(index);
        lastArg = &member->args.back();
        lastArgAgain = false;
        if (type.kind == Kind::Ref) refs.emplace_back(index, line);
      } else if (name == "annotation") {
        std::string aname = attr("name");
        std::string value = attr("value");
        // The annotation names what an argument carries; a second <arg> of an in-out
        // argument may repeat it, the same.
        auto setName = [&](std::string* slot, const char* what) {
          if (lastArgAgain && !slot->empty() && *slot != value)
            Error(line, "the argument " + lastArg->name + " of " + member->name + " names two " + what + "s");
          else
            *slot = value;
        };
        if (depth == 2 && aname == "com.vandrel.Namespace") {
          doc->ns = value;
        } else if (depth == 2 && aname == "com.vandrel.Include") {
          doc->includes.push_back(value);
        } else if (depth == 5 && aname == "com.vandrel.Interface") {
          if (!lastArg || lastArg->type.kind != Kind::Ref) {
            Error(line, "com.vandrel.Interface belongs to an argument of the type (so)");
          } else if (!IsQualifiedName(value)) {
            Error(line, "\"" + value + "\" is not a C++ interface name");
          } else {
            setName(&lastArg->type.ref, "interface");
          }
        } else if (depth == 3 && aname == "com.vandrel.Events") {
          if (!iface) {
            Error(line, "com.vandrel.Events belongs to an <interface>");
          } else if (value != "true") {
            Error(line, "com.vandrel.Events takes the value \"true\"");
          } else {
            iface->markedEvents = true;
          }
        } else if (depth == 5 && aname == "com.vandrel.VariantArray") {
          const bool list = lastArg && lastArg->type.kind == Kind::Array && lastArg->type.element == Kind::I32;
          if (!lastArg || !(list || lastArg->type.kind == Kind::Variant)) {
            Error(line, "com.vandrel.VariantArray belongs to an argument of the type ai or a(i...i)");
          } else if (value != "true") {
            Error(line, "com.vandrel.VariantArray takes the value \"true\"");
          } else {
            if (list) {
              lastArg->type.kind = Kind::Variant;
              lastArg->type.columns = 0;
            }
            lastArg->type.variant = true;
          }
        } else if (depth == 5 && aname == "com.vandrel.Struct") {
          if (!lastArg || lastArg->type.kind != Kind::Struct) {
            Error(line, "com.vandrel.Struct belongs to an argument of a structure type other than (so)");
          } else if (!IsQualifiedName(value)) {
            Error(line, "\"" + value + "\" is not a struct name");
          } else {
            setName(&lastArg->type.structName, "struct");
          }
        }
      } else {
        // other elements (doc strings and the like) are ignored
      }
    } else if (tok == QXmlStreamReader::EndElement) {
      std::string name = xml.name().toString().toStdString();
      if (name == "method" || name == "signal") {
        for (auto& [index, l] : refs) {
          if (!member) break;
          const Arg& a = member->args[index];
          if (a.type.ref.empty())
            Error(l, "the reference " + a.name + " of " + member->name + " needs the annotation com.vandrel.Interface");
        }
        refs.clear();
        if (member && member->isSignal) {
          for (const auto& a : member->args) {
            if (a.type.kind == Kind::Variant && a.type.variant)
              Error(member->line, "events cannot carry variant arrays");
          }
        }
        if (member) {
          for (const auto& a : member->args) {
            if (a.type.kind != Kind::Variant) continue;
            if (!a.type.variant)
              Error(a.line, "the argument " + member->name + "." + a.name + " of the type \"" + a.type.signature +
                                "\" needs the annotation com.vandrel.VariantArray");
            else if (a.type.columns > kMaxVariantColumns)
              Error(a.line, "the variant array " + member->name + "." + a.name + " has more than " +
                                std::to_string(kMaxVariantColumns) + " columns");
          }
        }
        member = nullptr;
        lastArg = nullptr;
        inSignal = false;
      } else if (name == "interface") {
        iface = nullptr;
      } else if (name == "struct" && st && depth == 2) {
        st->signature = "(";
        for (const auto& f : st->fields) st->signature += f.type.signature;
        st->signature += ")";
        if (st->fields.empty())
          Error(st->line, "the struct " + st->name + " has no fields (D-Bus has no empty structures)");
        else if (st->depth > kMaxStructDepth)
          Error(st->line, "the struct " + st->name + " nests structures deeper than D-Bus allows (" +
                              std::to_string(kMaxStructDepth) + ")");
        else if (st->signature.size() > kMaxSignature)
          Error(st->line, "the signature of the struct " + st->name + " is longer than D-Bus allows (" +
                              std::to_string(kMaxSignature) + " characters)");
        st = nullptr;
      } else if (name == "arg") {
        // the annotation of an argument comes inside it; the pointer stays valid until
        // the next <arg> of the member
      }
      --depth;
    }
  }
  if (xml.hasError()) {
    Error(static_cast<int>(xml.lineNumber()), "malformed XML: " + xml.errorString().toStdString());
    return false;
  }
  if (!sawNode) Error(1, "no <node> element");
  ResolveStructArgs(doc);
  std::set<std::string> names;
  std::set<std::string> structNames;
  for (const auto& s : doc->structs) structNames.insert(s.name);
  for (auto& i : doc->interfaces) {
    size_t signalCount = 0;
    std::set<std::string> members;
    for (const auto& m : i.members) {
      if (m.isSignal) ++signalCount;
      if (!members.insert(m.name).second) Error(m.line, "the member " + m.name + " appears twice in " + i.dbusName);
      // the reply carries the status before the out arguments
      if (InSignature(m).size() > kMaxSignature || OutSignature(m).size() + 1 > kMaxSignature)
        Error(m.line, "the arguments of " + m.name + " do not fit in a D-Bus signature (" +
                          std::to_string(kMaxSignature) + " characters)");
    }
    // An interface is either one of methods or one of events (which may have none).
    if (i.members.empty() && !i.markedEvents)
      Error(i.line, "the interface " + i.dbusName +
                        " has no members (an event interface without events: com.vandrel.Events)");
    else if (signalCount != 0 && signalCount != i.members.size())
      Error(i.line, "the interface " + i.dbusName + " mixes methods and signals; declare its events apart");
    else if (i.markedEvents && signalCount != i.members.size())
      Error(i.line, "the interface " + i.dbusName + " is declared as events (com.vandrel.Events) but has methods");
    i.events = signalCount != 0 || i.markedEvents;
    if (!names.insert(i.cppName).second) Error(i.line, "the interface " + i.cppName + " appears twice");
    if (structNames.count(i.cppName))
      Error(i.line, "the interface " + i.cppName + " has the name of a struct");
  }
  return !g_failed;
}

// ======================================================================= writing

std::string Qualified(const Document& d, const std::string& name) {
  return d.ns.empty() ? "::" + name : "::" + d.ns + "::" + name;
}

std::string Header(const Document& d, const std::string& xmlName, const std::string& linkName) {
  std::ostringstream o;
  o << "// Generated by vyd_dbusgen from " << xmlName << ". Do not edit.\n"
    << "#pragma once\n"
    << "#include <array>\n#include <cstdint>\n#include <memory>\n#include <string>\n#include <vector>\n\n"
    << "#include \"platform/Status.h\"\n#include \"platform/component/Interface.h\"\n";
  bool variants = false;
  for (const auto& i : d.interfaces)
    for (const auto& m : i.members)
      for (const auto& a : m.args) variants = variants || a.type.kind == Kind::Variant;
  if (variants) o << "#include \"platform/component/VariantArray.h\"\n";
  std::vector<std::string> includes = d.includes;
  for (const auto& st : d.structs)
    if (!st.header.empty() && std::find(includes.begin(), includes.end(), st.header) == includes.end())
      includes.push_back(st.header);
  for (const auto& inc : includes) o << "#include \"" << inc << "\"\n";
  o << "\n";
  if (!d.ns.empty()) o << "namespace " << d.ns << " {\n\n";
  for (const auto& i : d.interfaces) o << "class " << i.cppName << ";\n";
  o << "\n";
  for (const auto& st : d.structs) {
    if (!st.header.empty()) continue;  // defined by its header
    o << "// " << st.signature << "\nstruct " << st.name << " {\n";
    for (const auto& f : st.fields) o << "  " << FieldCpp(f.type) << " " << f.name << "{};\n";
    o << "  friend bool operator==(const " << st.name << "&, const " << st.name << "&) = default;\n};\n\n";
  }
  for (const auto& i : d.interfaces) {
    if (i.events) {
      o << "// The events of " << i.dbusName << ". A sink overrides the events it wants.\n"
        << "class " << i.cppName << " {\n public:\n  virtual ~" << i.cppName << "() = default;\n";
      for (const auto& m : i.members) o << "  virtual void " << m.name << "(" << Params(m, true) << ") {}\n";
      o << "};\n\n";
    } else {
      o << "// " << i.dbusName << "\n"
        << "class " << i.cppName << " : public virtual ::vyd::component::IUnknown {\n public:\n";
      for (const auto& m : i.members)
        o << "  virtual ::vyd::platform::HRESULT " << m.name << "(" << Params(m, false) << ") = 0;\n";
      o << "};\n\n";
    }
  }
  if (!d.ns.empty()) o << "}  // namespace " << d.ns << "\n\n";
  o << "namespace vyd::component {\n";
  for (const auto& i : d.interfaces)
    o << "template <>\nstruct InterfaceTraits<" << Qualified(d, i.cppName) << "> {\n"
      << "  static constexpr const char* Name() { return \"" << i.dbusName << "\"; }\n};\n";
  o << "namespace generated {\n"
    << "// Registers the glue of these interfaces; every program that sees them has it.\n"
    << "const void* " << linkName << "();\n"
    << "inline const void* const k" << linkName << " = " << linkName << "();\n"
    << "}  // namespace generated\n"
    << "}  // namespace vyd::component\n";
  return o.str();
}

// An argument as it is put into a call, a reply or a signal; a struct as its fields.
std::string Wire(const Arg& a, const std::string& value) {
  if (a.type.kind == Kind::Variant)
    return "gen::VariantWire{&(" + value + "), " + std::to_string(a.type.columns) + "}";
  return a.type.kind == Kind::Struct ? "vyd_Struct(" + value + ")" : value;
}

// The reading of argument n into target (a pointer expression).
std::string Getter(const Arg& a, const char* call, size_t n, const std::string& target) {
  if (a.type.kind == Kind::Struct)
    return "vyd_GetStruct(" + std::string(call) + ", " + std::to_string(n) + ", " + target + ")";
  if (a.type.kind == Kind::Variant)
    return "gen::GetVariant(" + std::string(call) + ", " + std::to_string(n) + ", " +
           std::to_string(a.type.columns) + ", " + target + ")";
  return std::string(call) + ".Get(" + std::to_string(n) + ", " + target + ")";
}

// The glue of the structs: for each one, writing its fields into a D-Bus structure and
// reading them back; for one defined by another header, compile-time checks that its
// members are those the interface file declares.
void WriteStructs(std::ostringstream& o, const Document& d) {
  if (d.structs.empty()) return;
  for (const auto& st : d.structs) {
    const std::string& t = st.name;
    o << "// " << t << ": " << st.signature << "\n";
    if (!st.header.empty()) {
      for (const auto& f : st.fields) {
        std::string check;
        if (f.type.fixed)
          check = "gen::IsFixedArray<decltype(" + t + "::" + f.name + "), " + ElementCpp(f.type) + ", " +
                  std::to_string(f.type.fixed) + ">";
        else
          check = "std::is_same_v<decltype(" + t + "::" + f.name + "), " + Cpp(f.type) + ">";
        std::string declared = f.type.fixed
                                   ? "an array of " + std::to_string(f.type.fixed) + " " + ElementCpp(f.type)
                                   : "the " + Cpp(f.type);
        o << "static_assert(" << check << ",\n              \"" << t << "::" << f.name << " is not "
          << declared << " that " << g_xmlName << " declares\");\n";
      }
    }
    o << "[[maybe_unused]] void vyd_Write(QDBusArgument& vyd_a, const " << t << "& vyd_v) {\n"
      << "  vyd_a.beginStructure();\n";
    for (const auto& f : st.fields) {
      if (f.type.kind == Kind::Struct)
        o << "  vyd_Write(vyd_a, vyd_v." << f.name << ");\n";
      else
        o << "  gen::" << (f.type.fixed ? "WriteFixed" : "Write") << "(vyd_a, vyd_v." << f.name << ");\n";
    }
    o << "  vyd_a.endStructure();\n}\n"
      << "[[maybe_unused]] bool vyd_Read(const QDBusArgument& vyd_a, " << t << "* vyd_v) {\n"
      << "  if (vyd_a.currentSignature() != QLatin1String(\"" << st.signature << "\")) return false;\n"
      << "  vyd_a.beginStructure();\n  if (";
    for (size_t n = 0; n < st.fields.size(); ++n) {
      const Field& f = st.fields[n];
      if (n) o << " ||\n      ";
      if (f.type.kind == Kind::Struct)
        o << "!vyd_Read(vyd_a, &vyd_v->" << f.name << ")";
      else
        o << "!gen::" << (f.type.fixed ? "ReadFixed" : "Read") << "(vyd_a, &vyd_v->" << f.name << ")";
    }
    o << ")\n    return false;\n  vyd_a.endStructure();\n  return true;\n}\n\n";
  }
  o << "// A struct as one argument, and back; a value read only in full reaches its target.\n"
    << "template <class T>\n"
    << "QDBusArgument vyd_Struct(const T& vyd_v) {\n"
    << "  QDBusArgument vyd_a;\n  vyd_Write(vyd_a, vyd_v);\n  return vyd_a;\n}\n"
    << "template <class Call, class T>\n"
    << "bool vyd_GetStruct(Call& vyd_call, int vyd_index, T* vyd_out) {\n"
    << "  QDBusArgument vyd_a;\n  T vyd_v{};\n"
    << "  if (!vyd_call.Get(vyd_index, &vyd_a) || !vyd_Read(vyd_a, &vyd_v)) return false;\n"
    << "  *vyd_out = std::move(vyd_v);\n  return true;\n}\n\n";
}

void WriteMethodProxy(std::ostringstream& o, const Interface& i, const Member& m) {
  o << "  HRESULT " << m.name << "(" << Params(m, false) << ") override {\n";
  for (const auto& a : m.args)
    if (a.out) o << "    if (!" << a.name << ") return ::vyd::platform::E_POINTER;\n";
  // a variant array that cannot travel as its declared form is refused here
  for (size_t k : m.ins) {
    const Arg& a = m.args[k];
    if (a.type.kind != Kind::Variant) continue;
    o << "    if (!gen::VariantFits(" << (a.out ? "*" + a.name : a.name) << ", " << a.type.columns << ")) {\n";
    for (size_t j : m.outs)
      if (!m.args[j].in) o << "      *" << m.args[j].name << " = {};\n";
    o << "      return gen::VariantRefused(\"" << i.dbusName << "\", \"" << m.name << "\", \"" << a.name << "\", "
      << a.type.columns << ");\n    }\n";
  }
  o << "    gen::OutgoingCall vyd_call(*Remote(), \"" << i.dbusName << "\", \"" << m.name << "\");\n";
  for (size_t k : m.ins) {
    const Arg& a = m.args[k];
    std::string value = a.out ? "*" + a.name : a.name;  // in-out
    if (a.type.kind == Kind::Ref)
      o << "    vyd_call.PutRef(" << value << ");\n";
    else
      o << "    vyd_call.Put(" << Wire(a, value) << ");\n";
  }
  o << "    HRESULT vyd_hr = vyd_call.Invoke(\"" << OutSignature(m) << "\");\n";
  if (!m.outs.empty()) {
    o << "    if (::vyd::platform::SUCCEEDED(vyd_hr)) {\n      if (";
    for (size_t n = 0; n < m.outs.size(); ++n) {
      const Arg& a = m.args[m.outs[n]];
      if (n) o << " ||\n          ";
      if (a.type.kind == Kind::Ref)
        o << "!vyd_call.GetRefAs(" << n << ", " << a.name << ")";
      else
        o << "!" << Getter(a, "vyd_call", n, a.name);
    }
    o << ")\n        vyd_hr = vyd_call.BadReply();\n    }\n";
    bool anyPureOut = false;
    for (size_t k : m.outs) anyPureOut = anyPureOut || !m.args[k].in;
    if (anyPureOut) {
      o << "    if (::vyd::platform::FAILED(vyd_hr)) {\n";
      for (size_t k : m.outs)
        if (!m.args[k].in) o << "      *" << m.args[k].name << " = {};\n";
      o << "    }\n";
    }
  }
  o << "    return vyd_hr;\n  }\n";
}

void WriteDispatch(std::ostringstream& o, const Document& d, const Interface& i) {
  o << "  void Dispatch(::vyd::component::IUnknown* vyd_o, gen::IncomingCall& vyd_call) const override {\n"
    << "    auto* vyd_object = dynamic_cast<" << Qualified(d, i.cppName) << "*>(vyd_o);\n"
    << "    if (!vyd_object) return vyd_call.UnknownMethod();\n"
    << "    const QString& vyd_member = vyd_call.Member();\n";
  for (const auto& m : i.members) {
    o << "    if (vyd_member == QLatin1String(\"" << m.name << "\")) {\n"
      << "      if (!vyd_call.Expect(\"" << InSignature(m) << "\")) return;\n";
    for (const auto& a : m.args) o << "      " << Cpp(a.type) << " " << a.name << "{};\n";
    if (!m.ins.empty()) {
      o << "      if (";
      for (size_t n = 0; n < m.ins.size(); ++n) {
        const Arg& a = m.args[m.ins[n]];
        if (n) o << " ||\n          ";
        if (a.type.kind == Kind::Ref)
          o << "!vyd_call.GetRefAs(" << n << ", &" << a.name << ")";
        else
          o << "!" << Getter(a, "vyd_call", n, "&" + a.name);
      }
      o << ")\n        return vyd_call.BadArguments();\n";
    }
    o << "      HRESULT vyd_hr = vyd_object->" << m.name << "(";
    for (size_t n = 0; n < m.args.size(); ++n) {
      if (n) o << ", ";
      o << (m.args[n].out ? "&" : "") << m.args[n].name;
    }
    o << ");\n      vyd_call.Result(vyd_hr);\n";
    if (!m.outs.empty()) {
      o << "      if (::vyd::platform::SUCCEEDED(vyd_hr)) {\n";
      for (size_t k : m.outs) {
        const Arg& a = m.args[k];
        if (a.type.kind == Kind::Variant)
          o << "        if (!gen::VariantFits(" << a.name << ", " << a.type.columns << "))\n"
            << "          return vyd_call.Fault(gen::VariantUnfit(\"" << a.name << "\", " << a.type.columns << "));\n";
        if (a.type.kind == Kind::Ref)
          o << "        vyd_call.PutRef(" << a.name << ");\n";
        else
          o << "        vyd_call.Put(" << Wire(a, a.name) << ");\n";
      }
      o << "      }\n";
    }
    o << "      return;\n    }\n";
  }
  o << "    vyd_call.UnknownMethod();\n  }\n";
}

std::string Source(const Document& d, const std::string& xmlName, const std::string& include,
                   const std::string& linkName) {
  std::ostringstream o;
  o << "// Generated by vyd_dbusgen from " << xmlName << ". Do not edit.\n"
    << "#include \"" << include << "\"\n\n"
    << "#include \"platform/component/Glue.h\"\n\n";
  // The glue lives in the interfaces' namespace, so that the interfaces named by
  // references resolve as they do in the header.
  if (!d.ns.empty()) o << "namespace " << d.ns << " {\n";
  o << "namespace {\n"
    << "namespace gen = ::vyd::component::detail;\n"
    << "using ::vyd::platform::HRESULT;\n\n";
  WriteStructs(o, d);
  for (const auto& i : d.interfaces) {
    const std::string q = Qualified(d, i.cppName);
    o << "const char* const kIntrospection_" << i.cppName << " = R\"vyd(" << Introspection(i) << ")vyd\";\n\n";
    if (!i.events) {
      o << "class " << i.cppName << "Proxy final : public " << q << ", public gen::Proxy {\n public:\n"
        << "  using gen::Proxy::Proxy;\n";
      for (const auto& m : i.members) WriteMethodProxy(o, i, m);
      o << "};\n\n";
      o << "class " << i.cppName << "Descriptor final : public gen::InterfaceDescriptor {\n public:\n"
        << "  const char* Name() const override { return \"" << i.dbusName << "\"; }\n"
        << "  const char* Introspection() const override { return kIntrospection_" << i.cppName << "; }\n"
        << "  bool IsEvents() const override { return false; }\n"
        << "  bool Supports(::vyd::component::IUnknown* vyd_o) const override {\n"
        << "    return dynamic_cast<" << q << "*>(vyd_o) != nullptr;\n  }\n";
      WriteDispatch(o, d, i);
      o << "  std::shared_ptr<::vyd::component::IUnknown> CreateProxy(\n"
        << "      const std::shared_ptr<gen::RemoteObject>& vyd_remote) const override {\n"
        << "    return std::make_shared<" << i.cppName << "Proxy>(vyd_remote);\n  }\n};\n\n";
      continue;
    }
    // events: the emitter sends them as signals, the proxy receives them
    o << "class " << i.cppName << "Emitter final : public " << q << " {\n public:\n"
      << "  explicit " << i.cppName << "Emitter(gen::SignalTarget vyd_target) : target_(std::move(vyd_target)) {}\n";
    for (const auto& m : i.members) {
      o << "  void " << m.name << "(" << Params(m, false) << ") override {\n"
        << "    gen::SignalOut vyd_signal(target_, \"" << m.name << "\");\n";
      for (const auto& a : m.args) {
        if (a.type.kind == Kind::Ref)
          o << "    vyd_signal.PutRef(" << a.name << ");\n";
        else
          o << "    vyd_signal.Put(" << Wire(a, a.name) << ");\n";
      }
      o << "    vyd_signal.Send();\n  }\n";
    }
    o << "\n private:\n  gen::SignalTarget target_;\n};\n\n";
    o << "class " << i.cppName << "Proxy final : public gen::EventProxy<" << q << "> {\n public:\n"
      << "  explicit " << i.cppName << "Proxy(const std::shared_ptr<gen::RemoteObject>& vyd_remote)\n"
      << "      : gen::EventProxy<" << q << ">(vyd_remote, &" << i.cppName << "Proxy::Deliver) {}\n\n"
      << "  static void Deliver(::vyd::platform::EventSource<" << q << ">& vyd_sinks,\n"
      << "                      const gen::IncomingSignal& vyd_signal) {\n";
    if (i.members.empty())
      o << "    // no events\n    (void)vyd_sinks;\n    (void)vyd_signal;\n";
    else
      o << "    const QString& vyd_member = vyd_signal.Member();\n";
    for (const auto& m : i.members) {
      o << "    if (vyd_member == QLatin1String(\"" << m.name << "\")) {\n"
        << "      if (!vyd_signal.Expect(\"" << InSignature(m) << "\")) return;\n";
      for (const auto& a : m.args) o << "      " << Cpp(a.type) << " " << a.name << "{};\n";
      if (!m.args.empty()) {
        o << "      if (";
        for (size_t n = 0; n < m.args.size(); ++n) {
          if (n) o << " ||\n          ";
          if (m.args[n].type.kind == Kind::Ref)
            o << "!vyd_signal.GetRefAs(" << n << ", &" << m.args[n].name << ")";
          else
            o << "!" << Getter(m.args[n], "vyd_signal", n, "&" + m.args[n].name);
        }
        o << ")\n        return;\n";
      }
      o << "      vyd_sinks.Fire([&](" << q << "& vyd_sink) { vyd_sink." << m.name << "(";
      for (size_t n = 0; n < m.args.size(); ++n) o << (n ? ", " : "") << m.args[n].name;
      o << "); });\n      return;\n    }\n";
    }
    o << "  }\n};\n\n";
    o << "class " << i.cppName << "Descriptor final : public gen::InterfaceDescriptor {\n public:\n"
      << "  const char* Name() const override { return \"" << i.dbusName << "\"; }\n"
      << "  const char* Introspection() const override { return kIntrospection_" << i.cppName << "; }\n"
      << "  bool IsEvents() const override { return true; }\n"
      << "  bool Supports(::vyd::component::IUnknown* vyd_o) const override {\n"
      << "    return dynamic_cast<::vyd::component::IConnectionPoint<" << q << ">*>(vyd_o) != nullptr;\n  }\n"
      << "  std::shared_ptr<void> AttachEmitter(::vyd::component::IUnknown* vyd_o,\n"
      << "                                      std::weak_ptr<::vyd::component::RuntimeCore> vyd_core,\n"
      << "                                      const QString& vyd_path) const override {\n"
      << "    return gen::AttachSink<" << q << ">(vyd_o, std::make_shared<" << i.cppName << "Emitter>(\n"
      << "        gen::SignalTarget{std::move(vyd_core), vyd_path, QLatin1String(Name())}));\n  }\n"
      << "  std::shared_ptr<::vyd::component::IUnknown> CreateProxy(\n"
      << "      const std::shared_ptr<gen::RemoteObject>& vyd_remote) const override {\n"
      << "    return std::make_shared<" << i.cppName << "Proxy>(vyd_remote);\n  }\n};\n\n";
  }
  o << "}  // namespace\n";
  if (!d.ns.empty()) o << "}  // namespace " << d.ns << "\n";
  o << "\n"
    << "namespace vyd::component::generated {\n"
    << "const void* " << linkName << "() {\n"
    << "  static const bool vyd_registered = [] {\n";
  for (const auto& i : d.interfaces) {
    o << "    static const " << Qualified(d, i.cppName + "Descriptor") << " vyd_" << i.cppName << ";\n"
      << "    ::vyd::component::detail::RegisterInterface(&vyd_" << i.cppName << ");\n";
  }
  o << "    return true;\n  }();\n  return &vyd_registered;\n}\n"
    << "}  // namespace vyd::component::generated\n\n"
    << "namespace {\n[[maybe_unused]] const void* const vyd_link = ::vyd::component::generated::" << linkName
    << "();\n}  // namespace\n";
  return o.str();
}

bool WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  std::string xml, header, source, include, ns;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--xml") xml = v;
    else if (k == "--header") header = v;
    else if (k == "--source") source = v;
    else if (k == "--include") include = v;
    else if (k == "--namespace") ns = v;
    else {
      std::fprintf(stderr, "vyd_dbusgen: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if (xml.empty() || header.empty() || source.empty() || include.empty()) {
    std::fprintf(stderr, "usage: vyd_dbusgen --xml FILE --header OUT.h --source OUT.cpp --include PATH [--namespace NS]\n");
    return 2;
  }
  g_file = xml;
  g_xmlName = BaseName(xml);
  Document doc;
  doc.ns = ns;
  if (!Read(xml, &doc)) return 1;
  if (doc.interfaces.empty()) Error(1, "no interface declared");
  if (g_failed) return 1;
  std::string xmlName = BaseName(xml);
  std::string stem = BaseName(header);
  if (stem.size() > 2 && stem.substr(stem.size() - 2) == ".h") stem.resize(stem.size() - 2);
  std::string linkName = "Link_";
  for (char c : stem) linkName += ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? c : '_';
  if (!WriteFile(header, Header(doc, xmlName, linkName)) ||
      !WriteFile(source, Source(doc, xmlName, include, linkName))) {
    std::fprintf(stderr, "vyd_dbusgen: cannot write the output files\n");
    return 1;
  }
  return 0;
}
