/*
 * Keeps the enums known by name and makes their values. Registration comes first: an entry is
 * obtained by C++ type or by name, named, then given its constructors one after another, whose
 * order fixes their indices. Later lookups turn a name into an index, and createByIndex checks the
 * index and argument count before making a value. Values point back to their EnumInfo, which must
 * therefore outlive them.
 */
#include "core/EnumInfo.h"

#include "core/TypeRegistry.h"

namespace {

// Built on first use, so static registrations in other source files can reach it whatever order
// they are initialised in.
TypeRegistry<EnumInfo>& enumRegistry() {
    static TypeRegistry<EnumInfo> r;
    return r;
}

}  // namespace

// Asking for a type creates its entry if there is none, so the result may still be unnamed;
// registered() tells the difference.
EnumInfo* EnumInfo::entry(std::type_index type) {
    return enumRegistry().forType(type, [] { return new EnumInfo(); });
}

EnumInfo* EnumInfo::create(std::string name) {
    EnumInfo* info = enumRegistry().adopt(new EnumInfo());
    info->setName(std::move(name));
    return info;
}

void EnumInfo::setName(std::string name) {
    name_ = std::move(name);
    enumRegistry().name(name_, this);
}

EnumInfo& EnumInfo::constructor(std::string ctorName, int arity, int64_t cppValue) {
    Constructor c;
    c.name = std::move(ctorName);
    c.arity = arity;
    c.cppValue = cppValue;
    // One shared value is made now, so later requests for this constructor return the same
    // pointer.
    if (arity == 0) {
        auto data = std::make_shared<EnumValueData>();
        data->enumInfo = this;
        // Read before the push_back, so it equals the position this constructor is about to take.
        data->index = static_cast<int>(ctors_.size());
        c.shared = std::move(data);
    }
    ctors_.push_back(std::move(c));
    return *this;
}

const EnumInfo* EnumInfo::byName(std::string_view name) { return enumRegistry().named(name); }

// The pointer goes into a vector, so adding another constructor may invalidate it.
const EnumInfo::Constructor* EnumInfo::find(std::string_view ctorName) const {
    int i = indexOf(ctorName);
    return i < 0 ? nullptr : &ctors_[static_cast<size_t>(i)];
}

int EnumInfo::indexOf(std::string_view ctorName) const {
    for (size_t i = 0; i < ctors_.size(); ++i)
        if (ctors_[i].name == ctorName) return static_cast<int>(i);
    return -1;
}

Dynamic EnumInfo::constructorValue(std::string_view ctorName) const {
    int index = indexOf(ctorName);
    if (index < 0) throw DynamicError("No such constructor " + std::string(ctorName) + " in enum " + name_);
    const Constructor& c = ctors_[static_cast<size_t>(index)];
    if (c.arity == 0) return Dynamic(c.shared);
    // Captures the index rather than the Constructor reference, which would dangle if the vector
    // grew.
    return Dynamic::function(c.arity, [this, index](std::vector<Dynamic>& args) { return createByIndex(index, args); });
}

Dynamic EnumInfo::create(std::string_view ctorName, const std::vector<Dynamic>& args) const {
    int index = indexOf(ctorName);
    if (index < 0) throw DynamicError("No such constructor " + std::string(ctorName) + " in enum " + name_);
    return createByIndex(index, args);
}

Dynamic EnumInfo::createByIndex(int index, const std::vector<Dynamic>& args) const {
    if (index < 0 || static_cast<size_t>(index) >= ctors_.size())
        throw DynamicError("No constructor at index " + std::to_string(index) + " in enum " + name_);
    const Constructor& c = ctors_[static_cast<size_t>(index)];
    if (args.size() != static_cast<size_t>(c.arity))
        throw DynamicError("Constructor " + name_ + "." + c.name + " expects " + std::to_string(c.arity) +
                           " arguments, got " + std::to_string(args.size()));
    if (c.arity == 0) return Dynamic(c.shared);
    auto data = std::make_shared<EnumValueData>();
    data->enumInfo = this;
    data->index = index;
    data->args = args;
    return Dynamic(std::shared_ptr<const EnumValueData>(std::move(data)));
}

Dynamic EnumInfo::fromCpp(int64_t cppValue) const {
    // When two enumerators share a C++ value, the first registered wins.
    for (const Constructor& c : ctors_)
        if (c.arity == 0 && c.cppValue == cppValue) return Dynamic(c.shared);
    return {};
}
