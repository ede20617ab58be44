# The game mode of the battle program: it starts at the start-up scene, runs to its frame limit and
# exits cleanly, having reached the main menu. CHECK=window runs it in a real window on a virtual X
# display; CHECK=headless on SDL's offscreen driver. Invoked by ctest as
#   cmake -DBATTLE=<program> -DCHECK=<window|headless> [-DXVFB_RUN=<xvfb-run>] -P RunGame.cmake
cmake_minimum_required(VERSION 3.25)
# The GL driver leaks a few bytes when it is unloaded at exit; a sanitizer build would blame the
# program for them.
set(run "${BATTLE}" --game --frames 60)
if(CHECK STREQUAL "window")
  execute_process(COMMAND "${XVFB_RUN}" -a /usr/bin/env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ${run}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
else()
  execute_process(COMMAND /usr/bin/env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ${run}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
endif()
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}:\n${out}${err}")
endif()
if(NOT out MATCHES "\nframes: 60\n")
  message(FATAL_ERROR "the game did not run sixty frames:\n${out}${err}")
endif()
if(NOT out MATCHES "\nscene: MainMenu\n")
  message(FATAL_ERROR "the main menu was not the active scene at the end:\n${out}${err}")
endif()
