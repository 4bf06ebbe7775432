set t [string repeat "foo quux\r\n" 100000]
set u [string map {foo bar} $t]
puts [regexp -all {bar} $u]
