// What a declaration's heading says beyond its name, for the symbol index:
// a routine's parameter list and result (how overloads are told apart), a
// property's index and type, and a class's, object's, interface's or
// helper's ancestors as the cross-reference linked them (the parent first,
// then the interfaces), with the type a helper is for. Read from each
// file's tokens on their own; the known descendants are the ancestors
// turned round.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xref.h"

namespace site {

class WorkPool;

// A type a heading names: the declaration its name links to, or only the
// name when it links nowhere (a type from outside the tree).
struct TypeRef {
    int declaration = -1;
    std::string name;
};

struct TypeHeading {
    std::vector<TypeRef> ancestors;  // the parent first, then the interfaces
    TypeRef helped;                  // a helper's type (empty name: none)
};

class Headings {
public:
    Headings() = default;
    // files and links as the cross-reference had them; on the pool's threads.
    Headings(const std::vector<SourceFile>& files, const CrossReference& xref,
             const std::vector<Declaration>& declarations, WorkPool& pool);

    const std::string& Signature(std::size_t declaration) const { return signatures_[declaration]; }
    // Null for a declaration that is no class, object, interface or helper
    // with ancestors or a type it helps.
    const TypeHeading* TypeOf(std::size_t declaration) const;
    // The declarations that name it among their ancestors, in the order of
    // the declarations.
    const std::vector<int>& DescendantsOf(std::size_t declaration) const;

private:
    std::vector<std::string> signatures_;
    std::unordered_map<std::size_t, TypeHeading> types_;
    std::unordered_map<std::size_t, std::vector<int>> descendants_;
};

}  // namespace site
