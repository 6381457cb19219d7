#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The descriptions of one kind (classes, enums) for the program's lifetime: one per C++ type,
// made on first use, plus those made without a type; each found by its dotted name once named.
template <class Info> class TypeRegistry {
public:
    // `make` runs only the first time a type is asked for.
    template <class Make> Info* forType(std::type_index type, Make make) {
        auto it = byType_.find(type);
        if (it != byType_.end()) return it->second.get();
        Info* info = make();
        byType_.emplace(type, std::unique_ptr<Info>(info));
        return info;
    }

    Info* adopt(Info* info) {
        untyped_.emplace_back(info);
        return info;
    }

    // A later description of the same name replaces the earlier one in name lookups.
    void name(const std::string& name, Info* info) { byName_[name] = info; }

    Info* named(std::string_view name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }

    const std::map<std::string, Info*, std::less<>>& byName() const { return byName_; }
    const std::unordered_map<std::type_index, std::unique_ptr<Info>>& byType() const { return byType_; }

    Info* ofType(std::type_index type) const {
        auto it = byType_.find(type);
        return it == byType_.end() ? nullptr : it->second.get();
    }

private:
    std::unordered_map<std::type_index, std::unique_ptr<Info>> byType_;
    std::vector<std::unique_ptr<Info>> untyped_;
    std::map<std::string, Info*, std::less<>> byName_;
};
