local Counter = {}
Counter.__index = Counter
function Counter:add(amount) self.value = self.value + amount end

local DownCounter = setmetatable({}, Counter)
DownCounter.__index = DownCounter
function DownCounter:add(amount) self.value = self.value - amount end

local up, down = setmetatable({value = 0}, Counter), setmetatable({value = 0}, DownCounter)
for _ = 1, 10000000 do
  up:add(3)
  down:add(1)
end
print(up.value + down.value)
