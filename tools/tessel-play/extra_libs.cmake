target_link_libraries(${tool} PRIVATE tessel_headless)
