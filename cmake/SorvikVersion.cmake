# sorvik_embed_version(target): appends the program's version block to the target's file after
# every link, so that GetVersionInfo on the built executable finds the program's version texts.
# The block is trailing data after the executable's last section: stripping the file drops it.
function(sorvik_embed_version target)
  add_dependencies(${target} sorvik-versionblock)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:sorvik-versionblock> $<TARGET_FILE:${target}>
    COMMENT "Embedding the version information in ${target}"
    VERBATIM)
endfunction()
