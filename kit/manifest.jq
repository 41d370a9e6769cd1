# The test kit's manifest (kit/manifest.h reads it), made from what ctest
# itself knows of the registered tests (ctest --show-only=json-v1), so that
# the kit runs what the test command runs:
#   jq -r --arg bin BUILD/bin/ --rawfile skips kit/windows-skips.txt -f kit/manifest.jq
# A test whose program is one of the build's Windows executables runs from
# the kit, with its arguments, environment, deadline and skip rules; any
# other runs a Linux program and is listed as host-only, with the reason.

def property($name): [(.properties // [])[] | select(.name == $name) | .value][0];
def quoted: if test("[ \t\"]") then "\"" + gsub("\""; "\\\"") + "\"" else . end;
def basename: sub(".*/"; "");
def assignment: test("^[A-Za-z_][A-Za-z0-9_]*=");

# What the command runs once env and its assignments, and the Wine loader
# that ctest runs Windows programs through, are taken off its front.
def windows_command:
  if (.[0] | basename) == "env" then .[1:] else . end
  | . as $words | ([range(0; length) | select($words[.] | assignment | not)][0] // length) as $assigned
  | {environment: .[:$assigned], rest: .[$assigned:]}
  | if (.rest[0] // "" | basename) == "wine" then .rest |= .[1:] else . end;

($skips | split("\n") | map(select(length > 0 and (startswith("#") | not)) | split("\t")
  | {key: .[0], value: .[1]}) | from_entries) as $windows_skips
| "# Quorvial test kit: the tests, in ctest's order. Made by scripts/package.sh; read by run-tests.exe.",
  (.tests[]
  | (.command | windows_command) as $command
  | ((property("ENVIRONMENT") // []) + $command.environment
     # The locale's folder is the build host's; a Wine run of the kit has
     # the same locale from its own environment (scripts/with-wine.sh).
     # A code page chosen for a test's run through LANG, and the one it is
     # told to expect, are for Wine, which takes a program's code page from
     # the Linux environment that starts it. Windows has one code page for
     # the whole machine, which no program chooses for another: in the kit
     # such a test runs under the machine's own, and computes what it
     # expects from it.
     | map(select(test("^(LOCPATH|LANG|LC_ALL|QV_EXPECT_ACP)=") | not))) as $environment
  | "",
    "test " + .name,
    if ($command.rest[0] // "" | startswith($bin)) and ($command.rest[0] | endswith(".exe")) then
      "program bin\\" + ($command.rest[0] | ltrimstr($bin) | gsub("/"; "\\")),
      (($command.rest[1:] | map(quoted) | join(" ")) | select(length > 0) | "arguments " + .),
      ($environment[] | "environment " + .),
      (property("TIMEOUT") | select(. != null) | "deadline \(.)"),
      (property("SKIP_RETURN_CODE") | select(. != null) | "skip-code \(.)"),
      # gtest's skip mark, a regular expression of escaped text only.
      (property("SKIP_REGULAR_EXPRESSION") | select(. != null) | "skip-output " + (.[0] | gsub("\\\\"; ""))),
      (property("LABELS") // [] | select(index("admin")) | "admin"),
      ($windows_skips[.name] // empty | "windows-skip " + .)
    else
      "host-only runs " + ([(.command[0] | basename),
                            (.command[1:][] | select(test("\\.(sh|cmake|py)$")) | basename)][0:2]
                           | join(" ")) + " on the build host"
    end)
