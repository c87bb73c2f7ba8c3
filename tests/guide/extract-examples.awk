# Writes the C++ examples of the user guide out for the compiler, each marked with where it came
# from (#line): a whole program (one with WinMain) to the file PROGRAM, every other example to
# FRAGMENTS as a function GuideExampleN(TGuideNames&) whose body is the example, with the
# examples' #include lines gathered at the top, and a table GuideExamples of them all.
#   awk -v PROGRAM=... -v FRAGMENTS=... -f extract-examples.awk guide.md
BEGIN { guide = ARGV[1] }

/^```cpp$/ { inBlock = 1; start = FNR + 1; text = ""; next }

inBlock && /^```$/ {
    inBlock = 0
    if (text ~ /WinMain/) {
        printf "#line %d \"%s\"\n%s", start, guide, text > PROGRAM
        next
    }
    ++count
    lines[count] = start
    # An #include stays as an empty line, so that the lines after it keep their numbers.
    n = split(text, blockLines, "\n")
    body = ""
    for (i = 1; i < n; ++i) {
        if (blockLines[i] ~ /^#include/) {
            if (!(blockLines[i] in included)) includes = includes blockLines[i] "\n"
            included[blockLines[i]] = 1
            blockLines[i] = ""
        }
        body = body blockLines[i] "\n"
    }
    bodies[count] = body
    next
}

inBlock { text = text $0 "\n" }

END {
    printf "%s\n", includes > FRAGMENTS
    for (i = 1; i <= count; ++i) {
        printf "void GuideExample%d([[maybe_unused]] TGuideNames& Names) {\n", i > FRAGMENTS
        printf "    GUIDE_EXAMPLE_NAMES\n    {\n#line %d \"%s\"\n%s    }\n}\n\n", lines[i], guide, bodies[i] > FRAGMENTS
    }
    printf "const TGuideExample GuideExamples[] = {\n" > FRAGMENTS
    for (i = 1; i <= count; ++i)
        printf "    {%d, GuideExample%d},\n", lines[i], i > FRAGMENTS
    printf "};\n" > FRAGMENTS
}
