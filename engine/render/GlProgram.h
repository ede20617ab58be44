#pragma once
#include <string>

namespace eng {

// A linked GL shader program from vertex and fragment source. Needs a current context.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Returns false and fills `error` with the compiler's or linker's log.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    unsigned Id() const { return program_; }
    // -1 for a uniform the program does not use (setting it is then a no-op).
    int Uniform(const char* name) const;

private:
    unsigned program_ = 0;
};

}  // namespace eng
