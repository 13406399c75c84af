// The end-to-end scenarios, written down once: SCENARIO(name, Function),
// one a line, in the order --all runs them. scenarios.cpp expands the lines
// into the driver's table; tests/e2e/CMakeLists.txt reads the names from
// here and runs each as e2e.win32.<name> and e2e.win64.<name>. No include
// guard: each reader defines SCENARIO and includes this where it needs it.
SCENARIO(typical_use, TypicalUse)
SCENARIO(ok_with_nothing_ticked, OkWithNothingTicked)
SCENARIO(first_start_without_pages, FirstStartWithoutPages)
SCENARIO(registered_page_missing, RegisteredPageMissing)
SCENARIO(moved_tool_cancel, MovedToolCancel)
SCENARIO(moved_tool_escape, MovedToolEscape)
SCENARIO(moved_tool_close_box, MovedToolCloseBox)
SCENARIO(send_to_shortcut, SendToShortcut)
SCENARIO(drive_root_current_directory, DriveRootCurrentDirectory)
SCENARIO(appdata_with_trail_byte, AppDataWithTrailByte)
SCENARIO(tool_folder_with_trail_byte, ToolFolderWithTrailByte)
SCENARIO(locked_script, LockedScript)
SCENARIO(command_line_ignored, CommandLineIgnored)
SCENARIO(data_folder_is_a_file, DataFolderIsAFile)
SCENARIO(send_to_share_out_of_reach, SendToShareOutOfReach)
SCENARIO(send_to_name_refused, SendToNameRefused)
SCENARIO(keyboard_only, KeyboardOnly)
SCENARIO(opened_from_zip_folder, OpenedFromZipFolder)
SCENARIO(send_to_from_downloads, SendToFromDownloads)
SCENARIO(dlls_planted_beside_tool, DllsPlantedBesideTool)
