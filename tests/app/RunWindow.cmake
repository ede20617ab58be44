# The battle in a real window on a virtual X display: it opens, shows its frames, closes by
# itself at the frame limit and still writes its screenshot. Invoked by ctest as
#   cmake -DBATTLE=<runner> -DXVFB_RUN=<xvfb-run> -DWORK=<scratch dir> -P RunWindow.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${WORK}")
set(png "${WORK}/window.png")
file(REMOVE "${png}")
# The GL driver leaks a few bytes when it is unloaded at exit; a sanitizer build would blame the
# program for them (the render tests keep their context to the end instead).
execute_process(COMMAND "${XVFB_RUN}" -a /usr/bin/env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
                        "${BATTLE}" --window --frames 30 --quiet --screenshot "${png}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}:\n${out}${err}")
endif()
if(NOT out MATCHES "\nframes: 30\n")
  message(FATAL_ERROR "the window did not show thirty frames:\n${out}${err}")
endif()
if(NOT EXISTS "${png}")
  message(FATAL_ERROR "no screenshot at ${png}:\n${out}${err}")
endif()
