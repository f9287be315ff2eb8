// tembrix-cli: Tembrix's engines from a terminal, without a window.

#include "cli/Commands.h"
#include "cli/NaturalVoiceNotes.h"
#include "cli/SpeechCatalog.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

// Printed as the footer of the main help and of the help of `convert` and `voices`. It is a raw
// string, so its line breaks and indentation appear as typed. The numbers are written by hand and
// must be kept in step with the kExit constants that the commands return.
const char* const kExitStatuses = R"(Exit status:
  0    done
  1    an input could not be read, or holds no text
  2    the command line is wrong (an unknown option, voice, format or file type)
  3    the reading dictionary is missing or damaged (pinyin, normalize)
  4    an output could not be made or written whole, or exists and may not be
       written over (the message names it)
  5    the speech engine or its voices are not installed
  130  stopped by Ctrl-C, 143 by SIGTERM: the files written stay whole, and the
       one being written plays to where it stopped)";

// --dictionary and --no-dictionary, for each command that reads.
void AddDictionaryOptions(CLI::App& command, cli::UserDictionaryOptions& options, const std::string& beside)
{
    // The parser keeps a reference to `options.files` and fills it during the parse, so `options`
    // must outlive this function. `beside` is glued to the end of the help sentence, which is why
    // a caller's text starts with a comma, or is empty for a command that has no text file.
    CLI::Option* files = command.add_option(
        "--dictionary", options.files,
        "Also read with this dictionary of your own readings (repeatable; later files win). Without it, "
        "$XDG_CONFIG_HOME/tembrix/读音词典.txt (~/.config/tembrix/读音词典.txt when XDG_CONFIG_HOME is unset) is "
        "read when present" + beside);
    // The exclusion works both ways: giving --dictionary and --no-dictionary together is refused
    // by the parser, whichever comes first, and no command runs.
    command.add_flag("--no-dictionary", options.none, "Read with none of your own dictionaries")->excludes(files);
}

void AddConvert(CLI::App& app, cli::ConvertOptions& options, int& status)
{
    // Each option below is bound to a field of `options`, which belongs to main. A field the
    // command line does not mention keeps the default that ConvertOptions gives it.
    CLI::App* convert = app.add_subcommand(
        "convert",
        "Convert text files and EPUB books into audio files, as the save dialog saves them. INPUT is a text file "
        "(GBK/GB18030, Big5, UTF-8 or UTF-16, found as \"打开txt文件\" finds it), an EPUB book (EPUB 2 or 3), or - "
        "for standard input. One input makes one file, "
        "or with --split/--chapters a folder of numbered files and a playlist, beside the input unless -o says "
        "where.");
    convert->add_option("INPUT", options.inputs, "Text files or EPUB books to convert, or - for standard input")
        ->required();
    convert->add_option("-o,--output", options.output,
                        "With one input: the file to write, or with --split/--chapters the folder to create. With "
                        "several: an existing folder that receives one file or folder per input");
    // The range is checked while parsing, so --split 0 ends as a wrong command line and RunConvert
    // does not see it.
    convert->add_option("--split", options.split, "Split into files of this many characters (分割字数)")
        ->check(CLI::Range(1u, 2147483647u));
    convert->add_flag("--chapters", options.chapters,
                      "Split at chapter headings (第一回, 第12章, 序 …); chapters longer than --split (1500 unless "
                      "given) are cut at a sentence end");
    convert->add_option("--voice", options.voice, "Voice, by ID or by name (tembrix-cli voices); default: the first");
    // Unlike --type, the name is not checked here, so a mistyped format passes the parser and is
    // left to RunConvert. capture_default_str() copies the field's value at this moment into the
    // help, so the default has to be set before the option is added.
    convert->add_option("--format", options.format, "Output format (tembrix-cli formats)")->capture_default_str();
    convert->add_option("--rate", options.rate, "Rate, -10 to 10 (语速调节)")
        ->check(CLI::Range(-10, 10))
        ->capture_default_str();
    convert->add_option("--volume", options.volume, "Volume, 0 to 100 (音量调节)")
        ->check(CLI::Range(0, 100))
        ->capture_default_str();
    convert->add_option("--pause-scale", options.pauseScale,
                        "Scale every pause of the Mandarin voices (after a clause, a sentence, a line, a paragraph, "
                        "around a chapter heading), 0.25 to 4: 2 reads slower, 0.5 brisker")
        ->check(CLI::Range(0.25, 4.0))
        ->capture_default_str();
    // Help and check both draw on the engine's file types, so a type added there is accepted here
    // with no further change. The match is exact: "mp3" passes, "MP3" is refused.
    convert->add_option("--type", options.type,
                        "File type: " + cli::FileTypeNames() + "; default: from the extension of -o, else wav")
        ->check(CLI::IsMember(cli::FileTypeShortNames()));
    convert->add_option("--jobs", options.jobs,
                        "Engines synthesising at once, and threads encoding an MP3, Opus or M4B file at once; default: "
                        "one a processor core")
        ->check(CLI::Range(1u, 256u));
    convert->add_flag("--overwrite", options.overwrite,
                      "With --split/--chapters: write into the folder even if it exists and holds files (files of "
                      "the same names are replaced)");
    // Resuming compares the settings recorded by the stopped run with those of this one, so a
    // changed option such as --rate makes it refuse instead of mixing two kinds of files in one
    // folder.
    CLI::Option* resume = convert->add_flag(
        "--resume", options.resume,
        "With --split/--chapters: go on with a conversion that stopped, into its folder: the files it finished are "
        "kept, the rest made, the playlist made whole. Every other option must be as it was");
    // The option is looked up by its name, and the parser throws if no such option exists yet, so
    // --overwrite must be added before this line.
    resume->excludes("--overwrite");
    convert->add_option("--subtitles", options.subtitles,
                        "Also write subtitles beside each audio file, a line a sentence: lrc (NAME.lrc) or srt")
        ->check(CLI::IsMember({"lrc", "srt"}));
    convert->add_flag("--allow-damaged", options.allowDamaged,
                      "Convert an EPUB book even if documents of it cannot be read (damaged or missing), "
                      "leaving them out with a warning that names them; without it such a book is refused");
    // The pointer is kept so that --no-cover below can exclude this option.
    CLI::Option* cover = convert->add_option(
        "--cover", options.cover,
        "Front cover of the files of every type with tags: a JPEG or PNG image of at most 10 MB, over an EPUB "
        "book's own cover and the image beside a text file (三国.jpg/.png, cover.jpg, 封面.jpg/.png in its folder)");
    // Changes only the placeholder shown in the help; whether the file is a usable image is not
    // checked by the parser.
    cover->type_name("IMAGE");
    convert->add_flag("--no-cover", options.noCover, "No front cover, whatever the book or its folder holds")
        ->excludes(cover);
    convert->add_option("--title", options.title,
                        "The book's title (the album tag, and the title of one file), over the EPUB book's or the "
                        "text's 书名：/《…》 line");
    convert->add_option("--author", options.author,
                        "The book's author (the artist tag; the voice's name then goes to the comment), over the "
                        "EPUB book's or the text's 作者： line");
    convert->add_flag("-q,--quiet", options.quiet, "Print nothing but errors");
    AddDictionaryOptions(*convert, options.dictionaries,
                         ", and for each input its own dictionary beside it (三国.txt: 三国.读音.txt)");
    convert->footer(kExitStatuses);
    // Runs inside app.parse(), once the options are filled and checked. The lambda outlives this
    // function, which is sound because `options` and `status` are references to variables of main
    // that still exist then.
    convert->callback([&] { status = cli::RunConvert(options, std::cout, std::cerr); });
}

void AddVoices(CLI::App& app, cli::VoicesOptions& options, int& status)
{
    CLI::App* voices = app.add_subcommand(
        "voices",
        "List the voices, one a line as ID<TAB>NAME, the default first, then the natural voices that can be used "
        "(neural:NAME, or neural:NAME:SPEAKER for each speaker of a model of several). Natural voices are folders in "
        "voices/ of $XDG_DATA_HOME/tembrix (~/.local/share/tembrix), of the program's share/tembrix and of each "
        "folder of $XDG_DATA_DIRS; each is checked once, in a process of its own, before it is used (the checks "
        "are kept in $XDG_CACHE_HOME/tembrix, ~/.cache/tembrix).");
    // Kept because the other flags are tied to it. Together the rules leave four forms: no flag,
    // --add with or without --overwrite, --check alone, and --all alone.
    CLI::Option* add = voices->add_option(
        "--add", options.add,
        "Add a natural voice to your own voices: an archive as published (.tar.bz2, .tar.gz, .zip …) holding "
        "the voice's folder, or the folder itself; it is checked before it is put in place")
        ->type_name("ARCHIVE|FOLDER");
    // --overwrite without --add is refused. As --add in turn excludes --check and --all, it cannot
    // be combined with those either.
    voices->add_flag("--overwrite", options.overwrite, "With --add: replace your voice of the same name")
        ->needs(add);
    CLI::Option* check = voices->add_flag(
        "--check", options.check,
        "Check every folder of natural voices again, and list them as with --all");
    voices
        ->add_flag("--all", options.all,
                   "List every folder of natural voices found, one a line as ID<TAB>NAME<TAB>FAMILY<TAB>whether it "
                   "is usable, or why not<TAB>FOLDER, checking those not checked since their files changed")
        ->excludes(add)
        ->excludes(check);
    // Stated here and not where --check is added; with the two exclusions on --all it makes --add,
    // --check and --all exclude one another.
    check->excludes(add);
    voices->footer(kExitStatuses);
    // One subcommand serves two jobs: AsksForNaturalVoices decides from the parsed options whether
    // natural voices are managed or the plain list of offered voices is printed.
    voices->callback([&] {
        status = cli::AsksForNaturalVoices(options) ? cli::RunNaturalVoices(options, std::cout, std::cerr)
                                                    : cli::RunVoices(std::cout, std::cerr);
    });
}

}  // namespace

// Registers every subcommand with the variables it fills, then lets app.parse() do the rest: it
// fills them, checks them and calls the chosen command's callback, which leaves its exit status in
// `status`. The variables are declared in main because the parser and the callbacks hold
// references to them until the parse is over.
int main(int argc, char** argv)
{
    CLI::App app{"Tembrix from a terminal: convert Chinese text into audio files, and show how it will be read.",
                 "tembrix-cli"};
    // Exactly one subcommand must be named; the bare program name is a parse error and ends with
    // kExitUsage, while --help and --version work without one.
    app.require_subcommand(1);
    // The two strings are joined by the compiler, so TEMBRIX_VERSION must be defined as a string
    // literal.
    app.set_version_flag("--version", "tembrix-cli " TEMBRIX_VERSION);
    app.footer(kExitStatuses);
    // Comes before the parse because commands run during it, and a search for voices set up later
    // would come too late for them.
    cli::FindNaturalVoicesAsTheCommandLineDoes();

    int status = cli::kExitOk;
    cli::ConvertOptions convertOptions;
    AddConvert(app, convertOptions, status);
    cli::VoicesOptions voicesOptions;
    AddVoices(app, voicesOptions, status);
    // The count in this help text is typed in, not computed, so it must be changed by hand if the
    // offered formats change.
    app.add_subcommand("formats", "List the 36 output formats, one a line, in the main window's order.")
        ->callback([&] { status = cli::RunFormats(std::cout); });
    bool spoken = false;
    CLI::App* pinyin =
        app.add_subcommand("pinyin",
                           "Read UTF-8 text on standard input; for each line write the toned pinyin of every "
                           "character: one token per code point, '-' for what is not a Chinese character.");
    pinyin->add_flag("--spoken", spoken,
                     "Write what the voice will say instead: the line with its numbers and symbols as words, a tab, "
                     "then its syllables with the tones after the changes of 一 and 不 (third-tone changes are the "
                     "voice's and not shown), erhua as one syllable (那儿 nar4), English in [ ]");
    // `pinyin` and `normalize` each get their own options object, so each subcommand's flags fill
    // only what its own callback reads.
    cli::UserDictionaryOptions pinyinDictionaries;
    AddDictionaryOptions(*pinyin, pinyinDictionaries, "");
    // `spoken` is captured by reference because it is still false when this lambda is made; a copy
    // would ignore --spoken.
    pinyin->callback([&] { status = cli::RunPinyin(std::cin, std::cout, std::cerr, spoken, pinyinDictionaries); });
    CLI::App* normalize =
        app.add_subcommand("normalize",
                           "Read UTF-8 text on standard input; write each line as it will be read, numbers and "
                           "symbols as Chinese words, and the words of your dictionaries replaced.");
    cli::UserDictionaryOptions normalizeDictionaries;
    AddDictionaryOptions(*normalize, normalizeDictionaries, "");
    normalize->callback([&] { status = cli::RunNormalize(std::cin, std::cout, std::cerr, normalizeDictionaries); });

    try {
        // The command itself runs within this call. An error in the command line is thrown before
        // the callback is reached, so a refused command has converted or printed nothing.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and the version are not errors; anything else the parser
        // refuses is a wrong command line.
        const int printed = app.exit(error);
        // app.exit() prints the help, the version or the error and returns the parser's own code:
        // 0 for help and version, otherwise one of several nonzero codes. These are folded into
        // kExitUsage, so scripts see the documented 2 whatever the parser objected to.
        return printed == 0 ? 0 : cli::kExitUsage;
    }
    // Reached only when the parse succeeded, so this is what the chosen command's callback stored.
    return status;
}
