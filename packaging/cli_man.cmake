# Writes vorn-cli's manual page from the program's own usage text.
#   cmake -DCLI=path/to/vorn-cli -DOUT=vorn-cli.1 -DVERSION=6.50 -P cli_man.cmake
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE usage RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vorn-cli --help failed (${rc})")
endif()
# roff: a backslash is written \e, and a line may not begin with a dot or an apostrophe.
string(REPLACE "\\" "\\e" usage "${usage}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
file(WRITE ${OUT} ".TH VORN-CLI 1 \"\" \"vorn ${VERSION}\" \"User Commands\"
.SH NAME
vorn-cli \\- measurements of the VORN workstation without a window
.SH SYNOPSIS
.B vorn-cli
[\\fB--home\\fR \\fIDIR\\fR] [\\fB--backend\\fR none|sim|linux] [\\fB--dut\\fR \\fIDUT\\fR]
\\fICOMMAND\\fR [\\fIoptions\\fR]
.br
.B vorn-cli --help
.SH DESCRIPTION
vorn-cli runs the engines of
.BR vorn (1)
without a display: it measures (MLS, FFT analyser and the other techniques), calibrates,
plays the generator, and reads, describes and exports every measurement file the
program writes. The text below is what
.B vorn-cli --help
prints.
.PP
.nf
${usage}.fi
.SH ENVIRONMENT
.TP
.B VORN_HOME
the data root (default \\fI$XDG_DATA_HOME/vorn\\fR, that is \\fI~/.local/share/vorn\\fR)
.TP
.B VORN_BACKEND
none, sim or linux, when \\fB--backend\\fR is not given
.SH EXIT STATUS
0 on success, 1 when the operation failed (the reason is printed on standard error),
2 on bad usage.
.SH SEE ALSO
.BR vorn (1)
")
