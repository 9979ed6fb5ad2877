#pragma once
// Where this build's checkout and programs are. The answers come from one source file that
// CMake writes into the build tree, not from -D options: a path on every test file's command
// line would make its object differ between checkouts, so the compiler cache could not share
// any test object between two clones or worktrees.

namespace vorn::test {

const char* SourceDir();     // the checkout the tests were built from
const char* CliProgram();    // this build's vorn-cli
const char* AppProgram();    // this build's vorn; empty in a build without the windows
const char* BuiltHelpDir();  // the manual and help table built with vorn; empty without them

}  // namespace vorn::test
