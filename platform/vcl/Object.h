// The roots of the class hierarchy.
#pragma once

#include <string>

namespace vcl {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class name as form files and the registry know it.
    virtual std::string ClassName() const { return "TObject"; }
};

// Objects with published properties that form files can store.
class TPersistent : public TObject {
public:
    std::string ClassName() const override { return "TPersistent"; }
    // Copies the state of another persistent of a compatible class; the
    // base refuses (EConvertError-like failure as vcl::Exception).
    virtual void Assign(const TPersistent& source);
};

}  // namespace vcl
