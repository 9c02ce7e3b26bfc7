local function build(depth)
  if depth == 0 then return {false, false} end
  return {build(depth - 1), build(depth - 1)}
end

local function nodes(tree)
  if not tree[1] then return 1 end
  return 1 + nodes(tree[1]) + nodes(tree[2])
end

local lasting, total = build(14), 0
for _ = 1, 2000 do total = total + nodes(build(10)) end
print(total + nodes(lasting))
