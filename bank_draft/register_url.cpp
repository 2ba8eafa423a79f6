#include "register_url.h"

#include <cctype>
#include <optional>
#include <vector>

namespace bank_draft {
namespace {

struct UrlParts {
    std::string_view scheme_and_slashes;  // "postgresql://"
    std::string_view user;                // before the '@', empty when there is none
    bool has_user = false;
    std::string_view rest;  // the hosts, the database, until the '?'
    std::optional<std::string_view> query;
};

std::optional<UrlParts> split_url(std::string_view url)
{
    for (std::string_view scheme : {"postgresql://", "postgres://"}) {
        if (!url.starts_with(scheme))
            continue;
        UrlParts parts;
        parts.scheme_and_slashes = url.substr(0, scheme.size());
        std::string_view tail = url.substr(scheme.size());
        const std::size_t q = tail.find('?');
        if (q != std::string_view::npos) {
            parts.query = tail.substr(q + 1);
            tail = tail.substr(0, q);
        }
        // The user's part ends at the last '@' before the path: libpq reads
        // it so, and a password may hold an '@' of its own only encoded.
        const std::size_t slash = tail.find('/');
        const std::size_t at = tail.substr(0, slash).rfind('@');
        if (at != std::string_view::npos) {
            parts.has_user = true;
            parts.user = tail.substr(0, at);
            tail = tail.substr(at + 1);
        }
        parts.rest = tail;
        return parts;
    }
    return std::nullopt;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// libpq decodes a parameter's name before it looks it up.
std::string percent_decoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_digit(text[i + 1]);
            const int lo = hex_digit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string_view> url_parameters(std::string_view query)
{
    std::vector<std::string_view> out;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        out.push_back(query.substr(0, amp));
        if (amp == std::string_view::npos)
            break;
        query = query.substr(amp + 1);
    }
    return out;
}

bool is_password_parameter(std::string_view parameter)
{
    return percent_decoded(parameter.substr(0, parameter.find('='))) == "password";
}

}  // namespace

bool is_register_url(std::string_view text) { return split_url(text).has_value(); }

bool url_holds_password(std::string_view url)
{
    const std::optional<UrlParts> parts = split_url(url);
    if (!parts)
        return false;
    if (parts->user.find(':') != std::string_view::npos)
        return true;
    if (parts->query)
        for (std::string_view p : url_parameters(*parts->query))
            if (is_password_parameter(p))
                return true;
    return false;
}

std::string url_without_password(std::string_view url)
{
    const std::optional<UrlParts> parts = split_url(url);
    if (!parts)
        return std::string(url);
    std::string out(parts->scheme_and_slashes);
    if (parts->has_user) {
        out += parts->user.substr(0, parts->user.find(':'));
        out += '@';
    }
    out += parts->rest;
    if (parts->query) {
        std::string kept;
        for (std::string_view p : url_parameters(*parts->query))
            if (!is_password_parameter(p))
                kept += (kept.empty() ? "" : "&") + std::string(p);
        if (!kept.empty())
            out += "?" + kept;
    }
    return out;
}

}  // namespace bank_draft
