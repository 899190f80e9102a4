#pragma once

#include <chrono>

// The old file is read in a child process of the program itself: libmdb trusts what it reads,
// and a damaged file can crash it or send it round a loop for ever. In a child, a crash or a
// reading that makes no progress for a while ends as a message for the user, and the program
// (asked about the old file at every start) stays usable. readOldBooks and countOldRows
// (OldBooks.h) are the parent's side.
namespace OldBooksProcess {

// The hidden option of the program's command line under which it is the child:
//   PROGRAM --read-old-books count|rows BASE64-OF-UTF8-PATH
inline constexpr char ChildOption[] = "--read-old-books";

// Whether argv asks for the child; every program that converts (ours, the tests', the
// benchmark's) checks this first thing in main and then returns runChild's status.
bool isChild(int argc, char **argv);
// Reads the file and writes what it read (or why it could not) to stdout for the parent.
int runChild(int argc, char **argv);

// How long the child may go without a sign of progress before it counts as hung.
std::chrono::milliseconds stallTimeout();
void setStallTimeout(std::chrono::milliseconds timeout); // for the tests

} // namespace OldBooksProcess
