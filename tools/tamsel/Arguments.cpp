#include "tools/tamsel/Arguments.h"

#include "tools/tamsel/Utf8.h"

#if defined(_WIN32)

std::vector<Argument> ConvertArguments(int count, wchar_t** values) {
    std::vector<Argument> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Argument{EncodeUtf8(values[i]), values[i]});
    return arguments;
}

#else

std::vector<Argument> ConvertArguments(int count, char** values) {
    std::vector<Argument> arguments;
    for (int i = 1; i < count; ++i) {
        Argument argument;
        argument.text = values[i];
        if (!DecodeUtf8(argument.text, &argument.path)) argument.path.clear();
        arguments.push_back(argument);
    }
    return arguments;
}

#endif

const Argument* Invocation::Option(const std::string& name) const {
    const auto found = options.find(name);
    return found == options.end() ? nullptr : &found->second;
}

bool ParseCommandArguments(std::vector<Argument>::const_iterator begin, std::vector<Argument>::const_iterator end,
                           const std::vector<OptionRule>& accepted, Invocation* call, std::string* problem) {
    for (auto at = begin; at != end; ++at) {
        const std::string& text = at->text;
        if (text == "--") {
            call->operands.insert(call->operands.end(), at + 1, end);
            break;
        }
        if (text == "-h") {
            call->helpWanted = true;
            continue;
        }
        if (text.compare(0, 2, "--") != 0) {
            call->operands.push_back(*at);
            continue;
        }
        const size_t equals = text.find('=');
        const std::string name = text.substr(0, equals);
        if (name == "--help") {
            call->helpWanted = true;
            continue;
        }
        const OptionRule* rule = nullptr;
        for (const OptionRule& option : accepted)
            if (name == option.name) rule = &option;
        if (!rule) {
            *problem = "unknown option " + name;
            return false;
        }
        Argument value;
        if (!rule->takesValue) {
            if (equals != std::string::npos) {
                *problem = name + " takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            value.text = text.substr(equals + 1);
        } else if (at + 1 != end) {
            value = *++at;
        } else {
            *problem = name + " needs a value";
            return false;
        }
        call->options[name] = value;
    }
    return true;
}
