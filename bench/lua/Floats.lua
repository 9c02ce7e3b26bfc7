local function inside(cr, ci)
  local zr, zi = 0.0, 0.0
  for _ = 1, 100 do
    local rr, ii = zr * zr, zi * zi
    if rr + ii > 4.0 then return 0 end
    zi = 2.0 * zr * zi + ci
    zr = rr - ii + cr
  end
  return 1
end

local count = 0
for y = 0, 699 do
  for x = 0, 699 do count = count + inside(x / 350.0 - 1.5, y / 350.0 - 1.0) end
end
print(count)
