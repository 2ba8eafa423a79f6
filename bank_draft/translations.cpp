#include "translations.h"

#include "settings.h"

namespace bank_draft {

// TODO(foundation): the full catalogue.
const std::map<std::string, Catalogue, std::less<>> TRANSLATIONS = {
    {"en", {{"app_title", "Velmora"}, {"err_title", "Error"}, {"status_ready", "Ready"}}},
    {"fr", {{"app_title", "Velmora"}, {"err_title", "Erreur"}, {"status_ready", "Pret"}}},
};

std::string t(std::string_view key, std::initializer_list<TNamed> values)
{
    auto lang = TRANSLATIONS.find(LANG);
    if (lang == TRANSLATIONS.end())
        lang = TRANSLATIONS.find("en");
    auto it = lang->second.find(key);
    std::string text = it == lang->second.end() ? std::string(key) : it->second;
    if (values.size() == 0)
        return text;
    for (const auto& [name, value] : values) {
        std::string ph = "{" + std::string(name) + "}";
        std::string repl;
        if (auto* i = std::get_if<std::int64_t>(&value))
            repl = std::to_string(*i);
        else if (auto* s = std::get_if<std::string>(&value))
            repl = *s;
        else
            repl = std::to_string(std::get<double>(value));
        for (auto pos = text.find(ph); pos != std::string::npos; pos = text.find(ph, pos + repl.size()))
            text.replace(pos, ph.size(), repl);
    }
    return text;
}

}  // namespace bank_draft
